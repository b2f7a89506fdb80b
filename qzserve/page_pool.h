// A few threads that draw views' page images ahead of the browser asking
// for them: a view's pages are handed over as soon as its run ends, so that
// they are drawn while the page travels and the browser lays it out.
//
// Jobs run in the order given, at most `threads` at a time. The pool's end
// drops the jobs not begun and waits for those running (each checks
// stopping() between pages). Safe from many threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qz::serve {

class PagePool {
 public:
  explicit PagePool(std::size_t threads);
  ~PagePool();
  PagePool(const PagePool&) = delete;
  PagePool& operator=(const PagePool&) = delete;

  std::size_t threads() const { return workers_.size(); }
  // `job` must not throw: it says its own failures where they belong.
  void add(std::function<void()> job);
  bool stopping() const;

 private:
  void work();
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace qz::serve
