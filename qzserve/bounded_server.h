// The HTTP library's server (plain or TLS) with its connections kept by a
// ConnectionHub (connection_hub.h) instead of one worker each: the
// library's accepting loop hands every socket over at once, and the hub's
// workers answer whole requests through the library's own request code.
#pragma once

#include <httplib.h>
#include <sys/socket.h>

#include <functional>
#include <memory>
#include <utility>

#include "qzserve/connection_hub.h"

namespace qz::serve {

// Runs what the accepting loop gives it there and then: handing a socket
// to the hub never waits.
class HandOver final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

template <class Base>
class BoundedServer final : public Base {
 public:
  template <class... Arguments>
  explicit BoundedServer(Arguments&&... arguments) : Base(std::forward<Arguments>(arguments)...) {
    this->new_task_queue = [] { return new HandOver; };
  }
  ~BoundedServer() override { hub_.reset(); }

  // Before listening: the hub and its threads. `tls` null for plain HTTP.
  ConnectionHub& startHub(SSL_CTX* tls, ConnectionCaps caps, std::size_t maxBody, int workers) {
    hub_ = std::make_unique<ConnectionHub>(
        [this](httplib::Stream& stream, bool last) {
          bool closed = false;
          const bool answered = this->process_request(stream, last, closed, nullptr);
          return answered && !closed;
        },
        tls, caps, maxBody, workers);
    return *hub_;
  }

  // After binding: a queue of connections not yet accepted as long as the
  // system allows (the library's is 5), so that a burst of connections is
  // not turned away before the hub sees it.
  void widenBacklog() {
    if (this->svr_sock_ != INVALID_SOCKET) ::listen(this->svr_sock_, SOMAXCONN);
  }

 private:
  bool process_and_close_socket(socket_t sock) override {
    if (hub_) hub_->take(sock);
    else ::close(sock);
    return true;
  }

  std::unique_ptr<ConnectionHub> hub_;
};

}  // namespace qz::serve
