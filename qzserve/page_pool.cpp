/*
 * Worker threads sleep on one condition variable until a job is queued or the pool stops, take the
 * front job under the mutex and run it with the mutex released, so that jobs can overlap.
 */
#include "qzserve/page_pool.h"

namespace qz::serve {

PagePool::PagePool(std::size_t threads) {
  for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

PagePool::~PagePool() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so that a worker between its test and its sleep cannot miss the
    // wake-up.
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void PagePool::add(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

bool PagePool::stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void PagePool::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace qz::serve
