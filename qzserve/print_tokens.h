// The tokens a print must carry: each client page shown to a session gets
// a new random one, good for that session and that client only, and for
// one print. The print's result is kept under an id of its own, shown to
// that session only, so the answer to a print is a redirect to its result:
// a reload shows the result again and never prints again.
//
// Kept in memory (a restart ends them, as it would a page's form): at most
// kKept tokens and results each, the oldest dropped first, none older than
// 12 hours. Thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "qzserve/client_print.h"

namespace qz::serve {

struct PrintedResult {
  std::string base, device;
  PrintResult result;
};

class PrintTokens {
 public:
  static constexpr std::size_t kKept = 4096;

  // A new token for `session` ("" on a server without accounts) and `base`.
  std::string issue(const std::string& session, const std::string& base);

  enum class State { fresh, used, unknown };
  // Whether `token` is one issued to `session` for `base`, and not used.
  State state(const std::string& session, const std::string& base, const std::string& token);
  // Takes a fresh token for its print (true), or says it is not fresh.
  bool take(const std::string& session, const std::string& base, const std::string& token);
  // The id of the print the token was used for, once it is done.
  std::optional<std::string> resultOf(const std::string& token);

  // Keeps the result of the print `token` was taken for; its id.
  std::string keep(const std::string& session, const std::string& token, PrintedResult result);
  // The result `id` of `session`; nullopt when there is none.
  std::optional<PrintedResult> result(const std::string& session, const std::string& id);

 private:
  struct Token {
    std::string session, base, resultId;
    std::chrono::steady_clock::time_point issued;
    bool used = false;
  };
  struct Kept {
    std::string session;
    PrintedResult result;
  };
  const Token* live(const std::string& token);
  void prune();

  std::mutex mutex_;
  std::map<std::string, Token> tokens_;
  std::deque<std::string> order_;
  std::map<std::string, Kept> results_;
  std::deque<std::string> resultOrder_;
};

}  // namespace qz::serve
