// What QZSERVE takes of a request before any worker sees it: the Hosts it
// answers (its loopback names, its listening address, the certificate's
// and --name's, each with its port, and alone on the scheme's own port),
// its own origins and pages, and where a request ends in the bytes a
// connection has received (the head, a body of a given length), and what is
// refused before a worker would wait for it or read it (a head or body too
// large, a body in chunks, a length that is no number).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qzserve/request_framing.h"
#include "qzserve/served_names.h"

namespace qz::serve {
namespace {

TEST(ServedNamesTest, AnswersItsOwnNamesOnly) {
  const ServedNames names("192.168.1.20", 8443, true, {"Archive.Office.Lan", "fe80::1"});
  const struct {
    const char* host;
    bool served;
  } cases[] = {
      {"127.0.0.1:8443", true},          {"localhost:8443", true},
      {"[::1]:8443", true},              {"192.168.1.20:8443", true},
      {"archive.office.lan:8443", true}, {"ARCHIVE.office.LAN:8443", true},
      {"archive.office.lan.:8443", true}, {"[fe80::1]:8443", true},
      {"archive.office.lan", false},     {"archive.office.lan:443", false},
      {"archive.office.lan:8443.", false}, {"evil.example:8443", false},
      {"archive.office.lan.evil.example:8443", false}, {"office.lan:8443", false},
      {"127.0.0.2:8443", false},         {"", false},
      {"192.168.1.20:8443 ", false},     {"archive.office.lan:8443@evil.example", false},
  };
  for (const auto& c : cases) EXPECT_EQ(names.hostAllowed(c.host), c.served) << c.host;
}

TEST(ServedNamesTest, TheSchemesOwnPortMayGoUnsaid) {
  EXPECT_TRUE(ServedNames("127.0.0.1", 443, true, {"a.lan"}).hostAllowed("a.lan"));
  EXPECT_TRUE(ServedNames("127.0.0.1", 80, false, {}).hostAllowed("localhost"));
  EXPECT_FALSE(ServedNames("127.0.0.1", 80, true, {"a.lan"}).hostAllowed("a.lan"));
  // Listening on every address names none of them.
  EXPECT_FALSE(ServedNames("0.0.0.0", 8089, false, {}).hostAllowed("0.0.0.0:8089"));
}

TEST(ServedNamesTest, OwnOriginsAreItsSchemeAndNames) {
  const ServedNames names("127.0.0.1", 8443, true, {"a.lan"});
  const struct {
    const char* origin;
    bool own;
  } origins[] = {
      {"https://a.lan:8443", true},        {"https://127.0.0.1:8443", true},
      {"http://a.lan:8443", false},        {"https://a.lan", false},
      {"https://a.lan:8443.evil.example", false}, {"null", false},
      {"", false},                         {"https://evil.example:8443", false},
  };
  for (const auto& c : origins) EXPECT_EQ(names.isOwnOrigin(c.origin), c.own) << c.origin;
  EXPECT_TRUE(names.isOwnPage("https://a.lan:8443/clients/QUILL/"));
  EXPECT_FALSE(names.isOwnPage("https://a.lan:8443"));
  EXPECT_FALSE(names.isOwnPage("https://a.lan:8443.evil.example/"));
  EXPECT_FALSE(names.isOwnPage("http://a.lan:8443/"));
}

TEST(ServedNamesTest, LoopbackHosts) {
  for (const char* host : {"127.0.0.1", "127.8.9.10", "localhost", "LocalHost", "::1"})
    EXPECT_TRUE(isLoopbackHost(host)) << host;
  for (const char* host : {"0.0.0.0", "::", "192.168.1.20", "128.0.0.1", "localhost.evil.example"})
    EXPECT_FALSE(isLoopbackHost(host)) << host;
}

TEST(RequestFramingTest, WhereARequestEnds) {
  using State = RequestFraming::State;
  constexpr std::size_t kHead = 128, kBody = 16;
  const std::string head = "GET / HTTP/1.1\r\nHost: a\r\n";
  const struct {
    std::string received;
    State state;
    bool headDone;
    int refusal;
  } cases[] = {
      {"", State::incomplete, false, 0},
      {head, State::incomplete, false, 0},
      {head + "\r", State::incomplete, false, 0},
      {head + "\r\n", State::complete, true, 0},
      {"GET / HTTP/1.1\n\n", State::incomplete, false, 0},  // the library ends a head at CRLF only
      {head + "Content-Length: 5\r\n\r\nabc", State::incomplete, true, 0},
      {head + "content-length:  5 \r\n\r\nabcde", State::complete, true, 0},
      {head + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nabcde", State::complete, true, 0},
      {head + "Content-Length: 0\r\n\r\n", State::complete, true, 0},
      // What a worker would have to wait for, or cannot take, is refused
      // before one sees it.
      {head + std::string(kHead, 'x'), State::refused, false, 431},
      {head + "X: " + std::string(kHead, 'x') + "\r\n\r\n", State::refused, false, 431},
      {head + "Content-Length: 17\r\n\r\n", State::refused, true, 413},
      {head + "Content-Length: 99999999999999999999999\r\n\r\n", State::refused, true, 413},
      {head + "Transfer-Encoding: chunked\r\n\r\n", State::refused, true, 411},
      {head + "Content-Length: 5x\r\n\r\n", State::refused, true, 400},
      {head + "Content-Length: -1\r\n\r\n", State::refused, true, 400},
      {head + "Content-Length:\r\n\r\n", State::refused, true, 400},
      {head + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nabcdef", State::refused, true, 400},
  };
  for (const auto& c : cases) {
    const RequestFraming framing = frameRequest(c.received, kHead, kBody);
    EXPECT_EQ(framing.state, c.state) << c.received;
    EXPECT_EQ(framing.headDone, c.headDone) << c.received;
    EXPECT_EQ(framing.refusal, c.refusal) << c.received;
  }
}

}  // namespace
}  // namespace qz::serve
