/*
 * Runs jobs in posting order on one thread. Stop bars new jobs but, unlike TimerQueue, leaves the
 * queued ones for Run to finish before it joins.
 */
#include "server/battle/WorkQueue.h"

namespace pellumo::server {

void WorkQueue::Start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable() || stopping_) return;
  thread_ = std::thread([this] { Run(); });
}

void WorkQueue::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void WorkQueue::Post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
  }
  changed_.notify_one();
}

void WorkQueue::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    // The wait ends with an empty queue only when stopping_ is set.
    if (jobs_.empty()) return;  // stopping, and everything posted has run
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    // Posting must stay possible while a job runs, also from the job itself.
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace pellumo::server
