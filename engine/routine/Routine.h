#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;

namespace detail {
struct RoutineRecord;

// The part of an Async's shared state that a waiting routine checks.
struct AsyncReadiness {
  bool ready = false;
};

// What a suspended routine waits for; filled in by the awaitables of Wait.h, Async.h and
// AwaitHttp.h, checked by the Routines system.
struct RoutineWait {
  enum class Kind : uint8_t {
    kNone,        // not suspended on anything the engine knows: never resumed
    kNextFrame,
    kGameTime,    // until the scaled clock reaches `until`
    kRealTime,    // until the unscaled clock reaches `until`
    kEndOfFrame,  // at the end of frame number `frame`
    kCondition,   // until condition() == conditionWanted
    kReady,       // until ready->ready
  };
  Kind kind = Kind::kNone;
  double until = 0;
  int64_t frame = 0;  // the frame the wait began in (or, for kEndOfFrame, the frame whose end)
  bool conditionWanted = true;
  std::function<bool()> condition;
  std::shared_ptr<const AsyncReadiness> ready;
};
}  // namespace detail

// The return type of a resumable routine: a C++20 coroutine that the frame loop resumes.
//
//   engine::Routine Intro(Node* choices) {
//     choices->SetLocalScale({0, 0});
//     co_await engine::WaitForSeconds(1.5f);
//     engine::tween::Scale(choices, {1, 1}, 0.5f).SetEase(engine::Ease::kOutBack);
//     co_await engine::WaitForSeconds(0.5f);
//     ready_ = true;
//   }
//   ...
//   engine::StartRoutine(this, Intro(choices_));
//
// Calling the function only makes the routine; nothing runs until it is started with
// StartRoutine (or awaited by another routine). A routine runs once. Pass arguments by value or
// as handles: the routine outlives the call that made it. A member function of a component may
// use `this` when it is started on that component: it is never resumed after the component
// stops. Await only the engine's awaitables (Wait.h, Async.h, AwaitHttp.h) and other Routines.
class Routine {
 public:
  struct promise_type;
  using CoHandle = std::coroutine_handle<promise_type>;

  struct promise_type {
    struct FinalAwaiter {
      bool await_ready() const noexcept { return false; }
      // A nested routine hands control straight back to the routine that awaited it.
      std::coroutine_handle<> await_suspend(CoHandle h) const noexcept {
        auto next = h.promise().continuation;
        return next ? next : std::noop_coroutine();
      }
      void await_resume() const noexcept {}
    };

    Routine get_return_object() noexcept { return Routine(CoHandle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }

    std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested
    detail::RoutineRecord* record = nullptr;  // the started routine this one runs in
    std::exception_ptr exception;
  };

  // Awaiting a routine runs it inside the awaiting one, from its first part at once; the
  // awaiting routine goes on when it ends. An exception escaping it is rethrown at the co_await.
  struct NestedAwaiter {
    CoHandle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(CoHandle parent) const noexcept {
      child.promise().continuation = parent;
      child.promise().record = parent.promise().record;
      return child;
    }
    void await_resume() const {
      if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
    }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  // False for a default-made or moved-from routine, and after it was started.
  bool Valid() const { return static_cast<bool>(handle_); }

  NestedAwaiter operator co_await() && noexcept { return {handle_}; }

  // Hands the coroutine over (to the Routines system); the Routine becomes empty.
  CoHandle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(CoHandle h) : handle_(h) {}
  void Reset() {
    if (handle_) std::exchange(handle_, {}).destroy();
  }

  CoHandle handle_;
};

// A handle to a started routine. Copies refer to the same routine; a handle outlives it safely.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<detail::RoutineRecord> record) : record_(std::move(record)) {}

  // True from the start until the routine ends, is stopped, or its component stops running.
  bool IsRunning() const;
  // Ends the routine: it is never resumed again and its frame (locals included) is destroyed,
  // at once, or as soon as it suspends if it is running right now. Safe from anywhere.
  void Stop() const;

 private:
  std::weak_ptr<detail::RoutineRecord> record_;
};

// Starts `routine` bound to `owner`: its first part runs at once, up to its first co_await, and
// it is resumed by the frame loop until it ends, it is stopped, or the component stops running
// (is disabled, its node deactivated, or either destroyed) — then it is never resumed again. A
// component that is not active and enabled gets no routine (a warning is logged, the handle
// reports not running).
RoutineHandle StartRoutine(Component* owner, Routine routine);
// Starts a routine bound to nothing, for services: it lives until it ends, is stopped, or the
// engine goes.
RoutineHandle StartRoutine(Routine routine);
// Stops every routine started on `owner`; returns how many.
int StopRoutines(const Component* owner);

namespace detail {
// Records what the suspending routine `h` waits for. Used by awaitables.
void SuspendRoutine(Routine::CoHandle h, RoutineWait wait);
}  // namespace detail

}  // namespace engine
