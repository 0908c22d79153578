#include "server/store/WriteBatcher.h"

#include <algorithm>

namespace pellumo::server {
namespace {

// Batches one caller runs in a row when more requests keep arriving (bounds the wait of its own
// answer).
constexpr int kBatchesPerTurn = 4;

}  // namespace

void WriteBatcher::Submit(const std::function<bool(StoreTx&)>& work) {
  Request request;
  request.work = &work;
  request.ledger = LedgerScope::Current();
  std::unique_lock lock(mutex_);
  queue_.push_back(&request);
  while (!request.done) {
    if (running_) {
      request.wake.wait(lock);
      continue;
    }
    // No batch is running: this caller runs the next one (its own request is queued, so it is in
    // this batch or, when the queue is longer than a batch, in one this caller runs later). It
    // goes on with the requests queued meanwhile for a few batches more: handing over to a
    // sleeping caller would leave the writer idle until that caller's thread wakes up.
    running_ = true;
    for (int round = 1;; ++round) {
      const std::size_t count = std::min(queue_.size(), maxBatch_);
      std::vector<Request*> batch(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
      lock.unlock();
      try {
        runner_(batch);
      } catch (...) {
        // The runner settles every request itself; this only keeps a fault of its own from
        // leaving callers asleep for ever.
        for (Request* r : batch)
          if (!r->error) r->error = std::current_exception();
      }
      lock.lock();
      for (Request* r : batch) {
        r->done = true;
        if (r != &request) r->wake.notify_one();
      }
      if (queue_.empty() || (request.done && round >= kBatchesPerTurn)) break;
    }
    running_ = false;
    if (!queue_.empty()) queue_.front()->wake.notify_one();  // the oldest waiting caller runs the next batch
  }
  lock.unlock();
  if (request.error) std::rethrow_exception(request.error);
}

std::size_t WriteBatcher::Queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace pellumo::server
