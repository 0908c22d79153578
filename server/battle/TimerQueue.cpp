/*
 * Keeps callbacks in a heap ordered by time, which Run empties on its own thread, sleeping until
 * the earliest is due or At or Stop wakes it.
 */
#include "server/battle/TimerQueue.h"

namespace pellumo::server {

void TimerQueue::Start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable() || stopping_) return;
  thread_ = std::thread([this] { Run(); });
}

void TimerQueue::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    items_ = {};
  }
  changed_.notify_all();
  // A callback may call Stop; its thread cannot join itself.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TimerQueue::At(Clock::time_point when, std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    items_.push(Item{when, next_++, std::move(fn)});
  }
  changed_.notify_one();
}

void TimerQueue::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (items_.empty()) {
      changed_.wait(lock);
      continue;
    }
    const auto when = items_.top().when;
    if (Clock::now() < when) {
      changed_.wait_until(lock, when);
      continue;
    }
    // top() is const, hence the cast; moving fn leaves when and order intact for pop.
    auto fn = std::move(const_cast<Item&>(items_.top()).fn);
    items_.pop();
    // Unlocked so that the callback can call At.
    lock.unlock();
    fn();
    lock.lock();
  }
}

}  // namespace pellumo::server
