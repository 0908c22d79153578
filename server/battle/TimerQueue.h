// One thread that runs callbacks at given moments of the steady clock, in time order. Callbacks
// run on that thread, one at a time, and must not block for long: every room's time-outs share
// it. A callback may schedule more.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace pellumo::server {

class TimerQueue {
 public:
  using Clock = std::chrono::steady_clock;

  TimerQueue() = default;
  ~TimerQueue() { Stop(); }
  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;

  void Start();
  // Drops what is still pending and joins the thread. Safe to call twice.
  void Stop();

  // Runs `fn` at `when` (at once when it has passed). Ignored after Stop.
  void At(Clock::time_point when, std::function<void()> fn);

 private:
  struct Item {
    Clock::time_point when;
    std::uint64_t order;  // keeps callbacks of the same moment in scheduling order
    std::function<void()> fn;
  };
  struct Later {
    bool operator()(const Item& a, const Item& b) const {
      return a.when != b.when ? a.when > b.when : a.order > b.order;
    }
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::priority_queue<Item, std::vector<Item>, Later> items_;
  std::uint64_t next_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pellumo::server
