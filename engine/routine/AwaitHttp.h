#pragma once

#include "engine/routine/Routine.h"
#include "engine/services/HttpResponse.h"
#include "engine/services/HttpTransfer.h"

namespace engine {

// Lets a Routine wait for an HTTP transfer and get its response:
//
//   HttpResponse r = co_await client.Post(url, body, headers);
//
// The routine resumes at the first routine stage after the client's Poll() delivered the
// response (the same frame when the client polls at FrameStage::kServices). A transfer that is
// cancelled meanwhile, or a handle that refers to no transfer, resumes it with a network error.
class HttpTransferAwaiter {
 public:
  explicit HttpTransferAwaiter(HttpTransfer transfer) : transfer_(std::move(transfer)) {}
  bool await_ready() const noexcept { return Settled(transfer_); }
  void await_suspend(Routine::CoHandle h) const;
  HttpResponse await_resume() const;

 private:
  static bool Settled(const HttpTransfer& t) { return !t.Valid() || t.Done() || t.Cancelled(); }
  HttpTransfer transfer_;
};

inline HttpTransferAwaiter operator co_await(const HttpTransfer& transfer) { return HttpTransferAwaiter(transfer); }

}  // namespace engine
