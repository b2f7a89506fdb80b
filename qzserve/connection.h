// One accepted connection: its socket (non-blocking from the start), its
// TLS session when the server speaks HTTPS, and the bytes received and not
// yet read by the HTTP library.
//
// Two ways to move bytes. advance() never waits: the connections' watcher
// calls it when the socket is ready, and it goes as far as it can with the
// TLS handshake and with reading what has arrived. read() and write() wait,
// each at most until its bound, and end at once when `stopFd` becomes
// readable (the server stops): a worker calls them.
//
// Owned by one thread at a time (the watcher, then a worker, and back);
// handing it over through a queue with a lock is what orders the two.
#pragma once

#include <openssl/ssl.h>
#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace qz::serve {

using Clock = std::chrono::steady_clock;

class Connection {
 public:
  // Takes `fd`; `tls` null for plain HTTP. Throws nothing: a TLS session
  // that cannot be made shows as closed() at the first advance().
  Connection(int fd, SSL_CTX* tls, std::string address);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int fd() const { return fd_; }
  const std::string& address() const { return address_; }

  enum class Progress { waiting, closed };
  // Handshakes and reads without waiting; `waiting` when the socket must
  // be ready again first (events() says for what).
  Progress advance();
  short events() const { return wantWrite_ ? POLLOUT : POLLIN; }

  // The bytes received and not yet taken.
  std::string_view received() const { return std::string_view(buffer_).substr(taken_); }
  bool anyReceived() const { return received_ > 0; }

  // Up to `size` bytes, waiting until `deadline` at most; 0 at the end,
  // -1 on a failure, at the deadline or at a stop.
  ssize_t read(char* into, std::size_t size, Clock::time_point deadline, int stopFd);
  // Whether a byte is there, waiting until `deadline` at most.
  bool readable(Clock::time_point deadline, int stopFd);
  // All of `size` bytes, waiting at most `stall` for each step forward;
  // `size` or -1.
  ssize_t write(const char* from, std::size_t size, std::chrono::milliseconds stall, int stopFd);
  // A few bytes sent if the socket takes them at once (a refusal).
  void writeNow(std::string_view bytes);

  // A new request begins: its clocks start now.
  void beginRequest();
  Clock::time_point accepted() const { return accepted_; }
  Clock::time_point begun() const { return begun_; }
  Clock::time_point firstByte() const { return firstByte_; }
  Clock::time_point headDone = {};  // set by the watcher when the head is in
  int requests = 0;                 // answered on it so far

 private:
  // One non-blocking step: >0 bytes, 0 end, -1 would wait (wantWrite_ says
  // for what), -2 failed.
  ssize_t readStep(char* into, std::size_t size);
  bool handshake();  // true when done; false with wantWrite_ set, or failed_
  // Appends what has arrived, waiting until `deadline` for some; false
  // when nothing came (the end, a failure, the deadline, a stop).
  bool fill(Clock::time_point deadline, int stopFd);
  bool wait(short events, Clock::time_point deadline, int stopFd);

  int fd_;
  SSL* ssl_ = nullptr;
  bool tls_ = false;
  bool shaken_ = false;
  bool failed_ = false;
  bool wantWrite_ = false;
  std::string address_;
  std::string buffer_;
  std::size_t taken_ = 0;
  std::size_t received_ = 0;  // since the request began
  Clock::time_point accepted_, begun_, firstByte_;
};

}  // namespace qz::serve
