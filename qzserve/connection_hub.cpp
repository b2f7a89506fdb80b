/*
 * Passes each connection between one watcher thread and a set of workers through two locked
 * queues. take() counts a socket against the caps and puts it in incoming_; watch() polls it until
 * frameRequest() finds a complete request and moves it to ready_; work() answers it and puts it
 * back in incoming_ or closes it. The unique_ptr moves along, so one thread owns a connection at a
 * time. Every counted connection must end in close(), which gives its place under the caps back.
 * The eventfd wake_ interrupts the watcher's poll, and stops_ ends the waits of workers.
 */
#include "qzserve/connection_hub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "errors/run_time_error.h"
#include "qzserve/request_framing.h"

namespace qz::serve {
namespace {

constexpr std::string_view kBusy =
    "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 5\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// The whole answer to a request refused before a worker sees it.
std::string refusal(int status) {
  const char* reason = status == 431   ? "Request Header Fields Too Large"
                       : status == 413 ? "Payload Too Large"
                       : status == 411 ? "Length Required"
                                       : "Bad Request";
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Length: 0\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
}
constexpr std::string_view kTooSlow = "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// An eventfd adds up what is written to it, so several signals before a drain become one wake-up.
void signal(int eventFd) {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t put = ::write(eventFd, &one, sizeof one);
}

// Reading sets the counter back to 0; left unread, it would make each later poll return at once.
void drain(int eventFd) {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t got = ::read(eventFd, &count, sizeof count);
}

// An address and port in words, from getpeername or getsockname.
void addressOf(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  auto* named = reinterpret_cast<sockaddr*>(&address);
  ip.clear();
  port = -1;
  // On failure the address stays empty and the port -1. In take() such sockets are then counted
  // together under the empty address.
  if ((peer ? ::getpeername(fd, named, &length) : ::getsockname(fd, named, &length)) != 0) return;
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
    ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    port = ntohs(v4->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    port = ntohs(v6->sin6_port);
  }
  ip = text;
}

// The HTTP library's view of a connection a worker holds: what the watcher
// received first, then the socket, every read bounded by the body's time.
class ConnectionStream final : public httplib::Stream {
 public:
  // readBy is one fixed moment for the whole request, not a time per read, so a body that trickles
  // in cannot extend it.
  ConnectionStream(Connection& connection, Clock::time_point readBy, int stopFd)
      : c_(connection), readBy_(readBy), stopFd_(stopFd) {}

  bool is_readable() const override { return c_.readable(readBy_, stopFd_); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override { return c_.read(ptr, size, readBy_, stopFd_); }
  ssize_t write(const char* ptr, size_t size) override {
    return c_.write(ptr, size, std::chrono::duration_cast<std::chrono::milliseconds>(kWriteStall), stopFd_);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(c_.fd(), true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(c_.fd(), false, ip, port); }
  socket_t socket() const override { return c_.fd(); }

 private:
  Connection& c_;
  Clock::time_point readBy_;
  int stopFd_;
};

}  // namespace

ConnectionHub::ConnectionHub(Answer answer, SSL_CTX* tls, ConnectionCaps caps, std::size_t maxBody, int workers)
    : answer_(std::move(answer)), tls_(tls), caps_(caps), maxBody_(maxBody) {
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  stops_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0 || stops_ < 0) throw RunTimeError(err::fromErrno(errno), "cannot make the connections' event files");
  // The threads start last, because they use the event files and the other members at once.
  watcher_ = std::thread([this] { watch(); });
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

// The threads must be joined before the event files are closed, since they still poll and write
// them while ending.
ConnectionHub::~ConnectionHub() {
  stop();
  watcher_.join();
  for (std::thread& worker : workers_) worker.join();
  ::close(wake_);
  ::close(stops_);
}

void ConnectionHub::take(int fd) {
  std::string address;
  int port = 0;
  addressOf(fd, true, address, port);
  bool refused = stopped_;
  {
    std::lock_guard lock(countMutex_);
    // Looking up perAddress_[address] creates an entry of 0 for a new address. The refusing branch
    // below removes such an entry again, so refused addresses do not pile up in the map.
    if (!refused && (inAll_ >= caps_.inAll || perAddress_[address] >= caps_.perAddress)) refused = true;
    if (!refused) {
      ++inAll_;
      ++perAddress_[address];
    } else if (perAddress_[address] == 0) {
      perAddress_.erase(address);
    }
  }
  // Made for a refused socket as well, since its destructor is what closes the descriptor. A
  // refused connection was never counted and so must not go through close(), which would lower the
  // counts.
  auto connection = std::make_unique<Connection>(fd, tls_, address);
  if (refused) {
    connection->writeNow(kBusy);
    return;  // closed as it goes
  }
  {
    std::lock_guard lock(incomingMutex_);
    incoming_.push_back(std::move(connection));
  }
  signal(wake_);
}

void ConnectionHub::stop() {
  // The exchange lets one caller through, so a second stop(), such as the destructor's, does
  // nothing.
  if (stopped_.exchange(true)) return;
  signal(stops_);  // never read: stays readable for every poll that watches it
  signal(wake_);
  // Taking the lock before notifying closes the gap in which a worker has tested stopped_ but does
  // not sleep yet; it would miss the notice and sleep on.
  std::lock_guard lock(readyMutex_);
  readyChanged_.notify_all();
}

bool ConnectionHub::idle(std::chrono::milliseconds patience) {
  std::unique_lock lock(readyMutex_);
  // Counts requests being answered only; connections still queued in ready_ do not hold it up.
  return readyChanged_.wait_for(lock, patience, [this] { return busy_ == 0; });
}

void ConnectionHub::close(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(countMutex_);
  --inAll_;
  if (auto it = perAddress_.find(connection->address()); it != perAddress_.end() && --it->second == 0)
    perAddress_.erase(it);
  // Destroyed while the lock is held, so take() cannot give the freed place away before the old
  // socket is closed.
  connection.reset();
}

// The case is chosen by how far the request is. A first request is timed from the accept, so the
// TLS handshake uses up the same 10 seconds. On a kept connection silence ends after 2 seconds,
// but a first byte at second 1 moves the limit to second 11. Once the head is in, the body has 10
// seconds from then.
Clock::time_point ConnectionHub::deadlineOf(const Connection& connection) const {
  if (connection.headDone != Clock::time_point{}) return connection.headDone + kBodyTime;
  if (connection.requests == 0) return connection.accepted() + kHeadTime;
  if (!connection.anyReceived()) return connection.begun() + kIdleTime;
  return connection.firstByte() + kHeadTime;
}

void ConnectionHub::toWorkers(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(readyMutex_);
  ready_.push_back(std::move(connection));
  readyChanged_.notify_all();  // idle() waits on it too
}

void ConnectionHub::watch() {
  std::vector<std::unique_ptr<Connection>> waiting;
  std::vector<pollfd> watched;
  while (!stopped_) {
    // Those that came since the last round are looked at once: one given
    // back may hold its next request already.
    const std::size_t firstNew = waiting.size();
    {
      std::lock_guard lock(incomingMutex_);
      for (auto& connection : incoming_) waiting.push_back(std::move(connection));
      incoming_.clear();
    }
    // Entry 0 is the wake-up file, so the connection at waiting[i] is found at watched[i + 1].
    watched.assign(1, pollfd{wake_, POLLIN, 0});
    Clock::time_point nearest = Clock::now() + std::chrono::seconds(60);
    for (const auto& connection : waiting) {
      watched.push_back(pollfd{connection->fd(), connection->events(), 0});
      nearest = std::min(nearest, deadlineOf(*connection));
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now()).count();
    // A negative timeout would make poll wait without end, so a deadline already past becomes 0.
    const int ready = ::poll(watched.data(), watched.size(), wait < 0 ? 0 : static_cast<int>(wait));
    if (ready < 0 && errno != EINTR) break;
    if (stopped_) break;
    // A connection queued after incoming_ was emptied may have its signal drained here, but it is
    // not lost: the next round empties incoming_ again before it polls.
    if (watched[0].revents != 0) drain(wake_);
    const Clock::time_point now = Clock::now();
    std::vector<std::unique_ptr<Connection>> still;
    still.reserve(waiting.size());
    for (std::size_t i = 0; i < waiting.size(); ++i) {
      std::unique_ptr<Connection>& connection = waiting[i];
      const bool touched = watched[i + 1].revents != 0;
      const bool ended = touched && connection->advance() == Connection::Progress::closed;
      // Only what received more (or is new) can have come further.
      const RequestFraming framing = touched || i >= firstNew
                                         ? frameRequest(connection->received(), kMaxHead, maxBody_)
                                         : RequestFraming{RequestFraming::State::incomplete, false, 0};
      // A client that sent its whole request and then closed its side
      // still gets the answer.
      if (ended && framing.state != RequestFraming::State::complete) {
        close(std::move(connection));
        continue;
      }
      if (framing.state == RequestFraming::State::complete) {
        toWorkers(std::move(connection));
        continue;
      }
      if (framing.state == RequestFraming::State::refused) {
        connection->writeNow(refusal(framing.refusal));
        close(std::move(connection));
        continue;
      }
      // Set once, at the first sight of a whole head; setting it again with each piece of the body
      // would keep pushing the deadline back.
      if (framing.headDone && connection->headDone == Clock::time_point{}) connection->headDone = now;
      // Tested after the framing, so a request that is complete is answered even if its time has
      // just run out.
      if (now >= deadlineOf(*connection)) {
        if (connection->anyReceived()) connection->writeNow(kTooSlow);
        close(std::move(connection));
        continue;
      }
      still.push_back(std::move(connection));
    }
    waiting = std::move(still);
  }
  // Both breaks come before anything is moved out of `waiting`, so no entry here is null.
  for (auto& connection : waiting) close(std::move(connection));
  std::lock_guard lock(incomingMutex_);
  // close() takes countMutex_ while incomingMutex_ is held. Code that needs both must take them in
  // this order; take() holds them one after the other.
  for (auto& connection : incoming_) close(std::move(connection));
  incoming_.clear();
}

void ConnectionHub::work() {
  for (;;) {
    std::unique_ptr<Connection> connection;
    {
      std::unique_lock lock(readyMutex_);
      readyChanged_.wait(lock, [this] { return stopped_ || !ready_.empty(); });
      if (stopped_) {
        while (!ready_.empty()) {
          std::unique_ptr<Connection> left = std::move(ready_.front());
          ready_.pop_front();
          // The lock is let go while a socket closes, so the other workers can empty the queue
          // too.
          lock.unlock();
          close(std::move(left));
          lock.lock();
        }
        return;
      }
      connection = std::move(ready_.front());
      ready_.pop_front();
      // Raised under the same lock as the pop, so idle() cannot miss a request that has left the
      // queue.
      ++busy_;
    }
    for (;;) {
      ConnectionStream stream(*connection, Clock::now() + kBodyTime, stops_);
      // Counted before the test, so the 100th request is itself the last and the library can be
      // told so.
      const bool last = ++connection->requests >= kMaxRequests || stopped_;
      bool keep = false;
      try {
        keep = answer_(stream, last);
      } catch (const std::exception&) {
        keep = false;  // the library answers what a handler throws; anything else ends the connection
      }
      if (!keep || last || stopped_) {
        close(std::move(connection));
        break;
      }
      connection->beginRequest();
      // A next request that is already whole is answered here by the same worker, with a new
      // stream and so a new time limit. Otherwise the connection goes back to the watcher, and
      // this worker must not touch it after the move.
      if (frameRequest(connection->received(), kMaxHead, maxBody_).state == RequestFraming::State::complete)
        continue;
      {
        std::lock_guard lock(incomingMutex_);
        incoming_.push_back(std::move(connection));
      }
      signal(wake_);
      break;
    }
    std::lock_guard lock(readyMutex_);
    --busy_;
    readyChanged_.notify_all();
  }
}

}  // namespace qz::serve
