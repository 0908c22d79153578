#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/routine/Routine.h"

namespace engine {

// A result that arrives later: a service makes an Async<T>, hands out copies, and calls
// Resolve once the value is known; whoever holds a copy can ask Done(), read Value(), add an
// OnDone callback, or co_await it from a Routine (which then resumes at the next routine stage
// after the resolution and gets a copy of the value).
//
//   engine::Async<bool> ShowAd(...);              // the service
//   bool watched = co_await ads.ShowAd(...);      // a routine
//
// Copies share one state. Main thread only: a service that learns the result on another thread
// moves it to the main thread first.
template <typename T>
class Async {
 public:
  Async() : state_(std::make_shared<State>()) {}
  static Async Resolved(T value) {
    Async a;
    a.Resolve(std::move(value));
    return a;
  }

  // Sets the value and runs the OnDone callbacks in the order they were added. Only the first
  // resolution counts: a later one is ignored and returns false.
  bool Resolve(T value) const {
    if (state_->ready) return false;
    state_->value = std::move(value);
    state_->ready = true;
    auto callbacks = std::move(state_->callbacks);
    for (auto& cb : callbacks) cb(*state_->value);
    return true;
  }
  bool Done() const { return state_->ready; }
  const T& Value() const {
    assert(state_->ready && "Async::Value: not resolved yet; check Done() or co_await it");
    return *state_->value;
  }
  // Runs `callback` with the value when it is resolved, or at once if it already is.
  void OnDone(std::function<void(const T&)> callback) const {
    if (!callback) return;
    if (state_->ready) {
      callback(*state_->value);
    } else {
      state_->callbacks.push_back(std::move(callback));
    }
  }

  bool await_ready() const noexcept { return state_->ready; }
  void await_suspend(Routine::CoHandle h) const {
    detail::RoutineWait w;
    w.kind = detail::RoutineWait::Kind::kReady;
    w.ready = state_;
    detail::SuspendRoutine(h, std::move(w));
  }
  T await_resume() const { return *state_->value; }

 private:
  struct State : detail::AsyncReadiness {
    std::optional<T> value;
    std::vector<std::function<void(const T&)>> callbacks;
  };
  std::shared_ptr<State> state_;
};

// A completion without a value.
template <>
class Async<void> {
 public:
  Async() : state_(std::make_shared<State>()) {}

  bool Resolve() const {
    if (state_->ready) return false;
    state_->ready = true;
    auto callbacks = std::move(state_->callbacks);
    for (auto& cb : callbacks) cb();
    return true;
  }
  bool Done() const { return state_->ready; }
  void OnDone(std::function<void()> callback) const {
    if (!callback) return;
    if (state_->ready) {
      callback();
    } else {
      state_->callbacks.push_back(std::move(callback));
    }
  }

  bool await_ready() const noexcept { return state_->ready; }
  void await_suspend(Routine::CoHandle h) const {
    detail::RoutineWait w;
    w.kind = detail::RoutineWait::Kind::kReady;
    w.ready = state_;
    detail::SuspendRoutine(h, std::move(w));
  }
  void await_resume() const noexcept {}

 private:
  struct State : detail::AsyncReadiness {
    std::vector<std::function<void()>> callbacks;
  };
  std::shared_ptr<State> state_;
};

}  // namespace engine
