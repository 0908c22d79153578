#pragma once
// Group commit for a store whose writes go through one connection: callers queue their write work,
// and whichever caller finds no batch running takes everything queued so far and runs it as one
// batch (one database transaction, a savepoint per request) on its own thread, while the others
// sleep until their batch is done. One transaction's fixed cost (taking the write lock, writing
// and syncing the log at commit) is then shared by every request that arrived while the previous
// batch ran, and the writer never waits for a sleeping thread to wake up between two requests.
//
// Each caller returns only once its batch's outcome is settled (committed, or failed with the
// error that is rethrown to it): nothing is answered before it is as durable as a commit of its
// own would have made it. Thread-safe.

#include "server/store/Store.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace pellumo::server {

class WriteBatcher {
 public:
  struct Request {
    const std::function<bool(StoreTx&)>* work = nullptr;
    const LedgerScope::Entry* ledger = nullptr;  // the caller's scope, carried to the batch's thread
    std::exception_ptr error;  // set by the batch runner when the request or its batch failed
    bool done = false;
    std::condition_variable wake;  // its caller sleeps on it: woken when done or when it is to run the next batch
  };
  // Runs every request of a batch and settles each one (sets `error` where it failed); called on
  // the thread of one of the batch's callers, never for two batches at once.
  using Runner = std::function<void(const std::vector<Request*>& batch)>;

  WriteBatcher(std::size_t max_batch, Runner runner) : maxBatch_(max_batch), runner_(std::move(runner)) {}

  // Queues `work` and returns once its batch is settled; rethrows the request's error.
  void Submit(const std::function<bool(StoreTx&)>& work);

  // Requests waiting for a batch to take them (for monitoring and tests).
  std::size_t Queued() const;

 private:
  const std::size_t maxBatch_;
  const Runner runner_;
  mutable std::mutex mutex_;
  std::vector<Request*> queue_;
  bool running_ = false;
};

}  // namespace pellumo::server
