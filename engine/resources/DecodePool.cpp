/*
 * A mutex-guarded queue feeds the workers: Post appends a job and wakes one thread, and Work takes
 * from the front and runs the job with the lock released. Destruction sets the stop flag, clears
 * the queue, wakes all threads and joins them.
 */
#include "engine/resources/DecodePool.h"

#include "engine/platform/Bitmap.h"

#include <algorithm>

namespace engine {

DecodePool::DecodePool(int threads) {
  threads = std::max(1, threads);
  threads_.reserve(static_cast<size_t>(threads));
  for (int i = 0; i < threads; ++i)
    threads_.emplace_back([this] {
      Work();
      ReleaseDecoderThreadState();  // the decoder's per-thread error text of a failed picture
    });
}

DecodePool::~DecodePool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void DecodePool::Post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

int DecodePool::DefaultThreads() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency may return 0, which gives -1 here and clamps to 1; 8 cores give 7,
  // clamped to 4.
  return std::clamp(cores - 1, 1, 4);
}

void DecodePool::Work() {
  while (true) {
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

}  // namespace engine
