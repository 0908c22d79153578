// One thread that runs posted jobs in order: the battle server's database work that must not
// hold up a socket or the timers (settling results, refunds).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pellumo::server {

class WorkQueue {
 public:
  WorkQueue() = default;
  ~WorkQueue() { Stop(); }
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  void Start();
  // Runs the jobs already posted, then joins the thread. Safe to call twice.
  void Stop();
  // Ignored after Stop.
  void Post(std::function<void()> job);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pellumo::server
