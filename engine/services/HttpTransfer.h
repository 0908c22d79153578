#pragma once

#include "engine/services/HttpResponse.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class HttpClient;

// A handle to one transfer of an HttpClient, shared by whoever holds a copy: ask whether it
// is done, read its response, add a completion callback, or cancel it. This is the piece a
// routine awaits: ready when Done(), resumed from OnDone(), resumed with Response().
// Copies are cheap; a default-constructed handle refers to no transfer.
class HttpTransfer {
 public:
  using Callback = std::function<void(const HttpResponse&)>;

  HttpTransfer() = default;

  bool Valid() const { return state_ != nullptr; }
  // True once the response has been delivered by HttpClient::Poll().
  bool Done() const { return state_ && state_->done; }
  bool Cancelled() const { return state_ && state_->cancelled; }
  // The response; only meaningful when Done().
  const HttpResponse& Response() const;

  // Adds a callback called with the response on the thread that polls, after the callbacks
  // added before it. On a transfer that is already done it is called at once.
  void OnDone(Callback callback) const;

  // Stops the transfer if it is still in flight: no callback of it will run. Safe to call
  // from inside any callback and after the client is gone.
  void Cancel() const;

 private:
  friend class HttpClient;
  struct State {
    HttpResponse response;
    std::vector<Callback> callbacks;
    bool done = false;
    bool cancelled = false;
    std::function<void()> cancel;  // set while in flight; removes the transfer from its client
  };
  explicit HttpTransfer(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

}  // namespace engine
