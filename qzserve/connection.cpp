/*
 * Moves bytes between one non-blocking socket, plain or under TLS, and a receive buffer that the
 * watcher and the workers share in turn. Both advance() and fill() read through readStep(), which
 * finishes the TLS handshake first and boils each outcome down to a byte count, the end, "would
 * wait" or a failure. What arrives is appended to buffer_, and taken_ marks how far read() has
 * handed it on, so bytes the watcher buffered are the first a worker gets. Once failed_ is set,
 * readStep() gives up before touching the socket.
 */
#include "qzserve/connection.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace qz::serve {
namespace {

// What the watcher holds of one connection at most: a head larger than
// the server takes is refused before this is reached.
constexpr std::size_t kMaxBuffered = 64 * 1024;
constexpr std::size_t kPiece = 16 * 1024;

// Rounded up, so that 0.3 ms left polls for 1 ms instead of spinning on a timeout of 0. A deadline
// already past gives 0, which makes poll look once without waiting.
int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

}  // namespace

Connection::Connection(int fd, SSL_CTX* tls, std::string address)
    : fd_(fd), tls_(tls != nullptr), address_(std::move(address)) {
  accepted_ = begun_ = Clock::now();
  const int flags = ::fcntl(fd_, F_GETFL);
  // The flags are read first so that the others on the descriptor are kept. Without O_NONBLOCK a
  // recv in advance() could hold up the watcher, and with it every other connection.
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) failed_ = true;
  if (tls) {
    ssl_ = SSL_new(tls);
    // Partial writes let SSL_write return after each record, so that write() sees progress and
    // restarts its stall time. The moving buffer mode allows a retry from another address.
    if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1) failed_ = true;
    else SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  }
}

Connection::~Connection() {
  if (ssl_) {
    // OpenSSL forbids SSL_shutdown after a fatal error, and before the handshake there is no
    // session to end.
    if (shaken_ && !failed_) SSL_shutdown(ssl_);  // once, without waiting for the answer
    SSL_free(ssl_);
    // The OpenSSL error queue belongs to the thread, so what is left here could be taken for an
    // error of the next connection this thread handles.
    ERR_clear_error();
  }
  ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
}

bool Connection::handshake() {
  if (shaken_) return true;
  ERR_clear_error();
  const int done = SSL_accept(ssl_);
  if (done == 1) {
    shaken_ = true;
    wantWrite_ = false;
    return true;
  }
  const int error = SSL_get_error(ssl_, done);
  // Either direction can be wanted while shaking hands; events() turns wantWrite_ into what poll
  // must watch for.
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) wantWrite_ = error == SSL_ERROR_WANT_WRITE;
  else failed_ = true;  // not TLS, or no version and cipher in common
  ERR_clear_error();
  return false;
}

ssize_t Connection::readStep(char* into, std::size_t size) {
  if (failed_) return -2;
  if (tls_) {
    if (!handshake()) return failed_ ? -2 : -1;
    ERR_clear_error();
    // SSL_read takes an int, hence the cap of 1 << 30 on larger sizes.
    const int got = SSL_read(ssl_, into, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
    if (got > 0) return got;
    const int error = SSL_get_error(ssl_, got);
    ERR_clear_error();
    // A TLS read may have to write first, so the direction is taken from the error and not
    // assumed.
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
      wantWrite_ = error == SSL_ERROR_WANT_WRITE;
      return -1;
    }
    if (error == SSL_ERROR_ZERO_RETURN) return 0;
    failed_ = true;
    return -2;
  }
  for (;;) {
    const ssize_t got = ::recv(fd_, into, size, 0);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    wantWrite_ = false;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return -1;
    failed_ = true;
    return -2;
  }
}

Connection::Progress Connection::advance() {
  char piece[kPiece];
  // Reads on until the socket would wait, because bytes OpenSSL has already decrypted do not make
  // poll report the socket again. The bound is tested before each piece, so the buffer can pass it
  // by less than one piece.
  while (received().size() < kMaxBuffered) {
    const ssize_t got = readStep(piece, sizeof piece);
    if (got == -1) return Progress::waiting;
    if (got <= 0) return Progress::closed;
    if (received_ == 0) firstByte_ = Clock::now();
    received_ += static_cast<std::size_t>(got);
    buffer_.append(piece, static_cast<std::size_t>(got));
  }
  return Progress::waiting;
}

bool Connection::wait(short events, Clock::time_point deadline, int stopFd) {
  for (;;) {
    pollfd watched[2] = {{fd_, events, 0}, {stopFd, POLLIN, 0}};
    const int ready = ::poll(watched, stopFd >= 0 ? 2 : 1, millisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    // A stop wins over bytes that are ready at the same moment.
    if (ready <= 0 || (stopFd >= 0 && watched[1].revents != 0)) return false;
    // An error or hang-up counts as ready too: the next read or write then finds out what
    // happened.
    return watched[0].revents != 0;
  }
}

bool Connection::fill(Clock::time_point deadline, int stopFd) {
  // Storage is reused only once all of it has been taken, which keeps a long body from piling up
  // in the buffer.
  if (taken_ > 0 && taken_ == buffer_.size()) {
    buffer_.clear();
    taken_ = 0;
  }
  char piece[kPiece];
  for (;;) {
    // Reads before it waits, since the bytes may be there already and poll would not tell of those
    // held inside OpenSSL.
    const ssize_t got = readStep(piece, sizeof piece);
    if (got > 0) {
      received_ += static_cast<std::size_t>(got);
      buffer_.append(piece, static_cast<std::size_t>(got));
      return true;
    }
    if (got != -1 || !wait(events(), deadline, stopFd)) return false;
  }
}

ssize_t Connection::read(char* into, std::size_t size, Clock::time_point deadline, int stopFd) {
  if (received().empty() && !fill(deadline, stopFd)) return -1;
  const std::string_view there = received();
  const std::size_t n = std::min(size, there.size());
  std::copy_n(there.data(), n, into);
  taken_ += n;
  return static_cast<ssize_t>(n);
}

bool Connection::readable(Clock::time_point deadline, int stopFd) {
  return !received().empty() || fill(deadline, stopFd);
}

// The stall time starts anew at each wait, so a large answer may take far longer than `stall` as
// long as the client keeps taking some of it.
ssize_t Connection::write(const char* from, std::size_t size, std::chrono::milliseconds stall, int stopFd) {
  std::size_t sent = 0;
  while (sent < size) {
    if (failed_) return -1;
    ssize_t put;
    bool writeWait = true;
    if (tls_) {
      ERR_clear_error();
      const int n = SSL_write(ssl_, from + sent, static_cast<int>(std::min<std::size_t>(size - sent, 1 << 30)));
      put = n;
      if (n <= 0) {
        const int error = SSL_get_error(ssl_, n);
        ERR_clear_error();
        if (error == SSL_ERROR_WANT_READ) writeWait = false;
        else if (error != SSL_ERROR_WANT_WRITE) failed_ = true;
        put = -1;
      }
    } else {
      // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; otherwise SIGPIPE would
      // by default end the whole process.
      put = ::send(fd_, from + sent, size - sent, MSG_NOSIGNAL);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) failed_ = true;
    }
    if (put > 0) {
      sent += static_cast<std::size_t>(put);
      continue;
    }
    if (failed_ || !wait(writeWait ? POLLOUT : POLLIN, Clock::now() + stall, stopFd)) return -1;
  }
  return static_cast<ssize_t>(size);
}

void Connection::writeNow(std::string_view bytes) {
  if (tls_) return;  // no session yet to say it in
  [[maybe_unused]] const ssize_t put = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void Connection::beginRequest() {
  // What the last request left (a request sent right behind it) is kept.
  buffer_.erase(0, taken_);
  taken_ = 0;
  begun_ = Clock::now();
  // Bytes left over count as received for the new request. With 700 buffered and 500 taken, 200
  // stay and received_ is 200, so the head's time runs from now and not the idle time.
  received_ = buffer_.size();
  firstByte_ = received_ > 0 ? begun_ : Clock::time_point{};
  headDone = {};
}

}  // namespace qz::serve
