#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// A few worker threads that run posted jobs in the order they were posted (decoding pictures
// while the main thread does other work). Jobs must not touch the renderer or anything else of
// the main thread's. The destructor drops the jobs not started yet and waits for the running ones.
class DecodePool {
 public:
  // `threads` below 1 makes one.
  explicit DecodePool(int threads);
  ~DecodePool();
  DecodePool(const DecodePool&) = delete;
  DecodePool& operator=(const DecodePool&) = delete;

  void Post(std::function<void()> job);

  // Threads for decoding beside the main thread: a few, leaving one core to the main thread.
  static int DefaultThreads();

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace engine
