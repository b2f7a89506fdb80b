// Where the server's connections wait, so that a slow or stalled client
// never holds a worker.
//
// A connection the server accepts comes here (take). Over the caps, in all
// or from its source address, it is refused at once (503 on plain HTTP).
// Otherwise one watcher thread waits, with poll, for its TLS handshake and
// its whole request head (and a body of a given length up to the server's
// bound) without a worker: the head must be in within kHeadTime of the
// connection's start (of the request's first byte for a connection kept
// open), the body within kBodyTime of the head, and a kept connection
// that sends nothing for kIdleTime is closed. Only a request that is all
// there goes to a worker, which answers it through the HTTP library and
// gives the connection back to wait for the next.
//
// stop() ends every waiting connection and every read or write in a
// worker at once; a request whose answer is being made ends with it.
// Thread-safe: take() from the accepting thread, stop() from any.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qzserve/connection.h"

namespace qz::serve {

struct ConnectionCaps {
  std::size_t inAll = 512;
  std::size_t perAddress = 128;
};

inline constexpr std::chrono::seconds kHeadTime{10};
inline constexpr std::chrono::seconds kBodyTime{10};
inline constexpr std::chrono::seconds kIdleTime{2};
inline constexpr std::chrono::seconds kWriteStall{30};
inline constexpr std::size_t kMaxHead = 32 * 1024;
// Requests on one connection before the server closes it.
inline constexpr int kMaxRequests = 100;

class ConnectionHub {
 public:
  // Answers one request read from `stream`; `last` when the connection
  // closes after it. Returns whether the connection may stay open.
  using Answer = std::function<bool(httplib::Stream& stream, bool last)>;

  // `tls` (null for plain HTTP) outlives the hub; `maxBody` is the largest
  // body the server takes.
  ConnectionHub(Answer answer, SSL_CTX* tls, ConnectionCaps caps, std::size_t maxBody, int workers);
  ~ConnectionHub();  // stop(), then the threads joined
  ConnectionHub(const ConnectionHub&) = delete;
  ConnectionHub& operator=(const ConnectionHub&) = delete;

  // A newly accepted socket, owned from now on.
  void take(int fd);
  void stop();
  // Waits until no worker answers a request, at most `patience`; false
  // when one still does.
  bool idle(std::chrono::milliseconds patience);

 private:
  void watch();
  void work();
  void toWorkers(std::unique_ptr<Connection> connection);
  void close(std::unique_ptr<Connection> connection);
  Clock::time_point deadlineOf(const Connection& connection) const;

  Answer answer_;
  SSL_CTX* tls_;
  ConnectionCaps caps_;
  std::size_t maxBody_;
  int wake_ = -1;   // eventfd: something for the watcher
  int stops_ = -1;  // eventfd, readable once stopped
  std::atomic<bool> stopped_{false};

  std::mutex countMutex_;
  std::map<std::string, std::size_t> perAddress_;
  std::size_t inAll_ = 0;

  std::mutex incomingMutex_;
  std::vector<std::unique_ptr<Connection>> incoming_;  // to the watcher

  std::mutex readyMutex_;
  std::condition_variable readyChanged_;
  std::deque<std::unique_ptr<Connection>> ready_;  // to the workers
  int busy_ = 0;

  std::thread watcher_;
  std::vector<std::thread> workers_;
};

}  // namespace qz::serve
