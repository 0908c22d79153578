#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

namespace pellumo {

// A callable with an identity, so lists of callbacks can find "the same method of the same
// object" again: adding it twice keeps two entries, and removing takes out an equal one.
//   Delegate<void()>::Of(this, &MainPanel::OnTimer)     equal to any other Of(this, &MainPanel::OnTimer)
//   Delegate<void()>::Keyed(key, lambda)                equal to another Keyed with the same key
//   Delegate<void()>(lambda)                            equal only to its own copies
// A null delegate (default constructed) is ignored by the lists that take it.
template <typename Signature>
class Delegate;

template <typename R, typename... Args>
class Delegate<R(Args...)> {
 public:
  Delegate() = default;
  Delegate(std::nullptr_t) {}  // NOLINT: allows passing nullptr for "no action"
  // An anonymous delegate: equal only to copies of itself.
  template <typename F, typename = std::enable_if_t<std::is_invocable_r_v<R, F, Args...> &&
                                                    !std::is_same_v<std::decay_t<F>, Delegate>>>
  Delegate(F fn)  // NOLINT: implicit, so lambdas convert at the call site
      : fn_(std::move(fn)), identity_(std::make_shared<Identity>()) {
    identity_->unique = identity_.get();
  }

  template <typename T>
  static Delegate Of(T* object, R (T::*method)(Args...)) {
    Delegate d;
    d.fn_ = [object, method](Args... args) { return (object->*method)(std::forward<Args>(args)...); };
    d.identity_ = std::make_shared<Identity>();
    d.identity_->object = object;
    d.identity_->type = std::type_index(typeid(T));
    d.identity_->method.assign(reinterpret_cast<const char*>(&method), sizeof(method));
    return d;
  }
  // A delegate whose identity is `key` (and a tag, for several delegates per key).
  template <typename F>
  static Delegate Keyed(const void* key, F fn, int tag = 0) {
    Delegate d;
    d.fn_ = std::move(fn);
    d.identity_ = std::make_shared<Identity>();
    d.identity_->object = key;
    d.identity_->tag = tag;
    return d;
  }

  explicit operator bool() const { return static_cast<bool>(fn_); }
  R operator()(Args... args) const { return fn_(std::forward<Args>(args)...); }

  bool operator==(const Delegate& other) const {
    if (!identity_ || !other.identity_) return !identity_ && !other.identity_;
    if (identity_ == other.identity_) return true;
    const Identity& a = *identity_;
    const Identity& b = *other.identity_;
    if (a.unique || b.unique) return false;
    return a.object == b.object && a.type == b.type && a.method == b.method && a.tag == b.tag;
  }

 private:
  struct Identity {
    const void* unique = nullptr;  // set for anonymous delegates
    const void* object = nullptr;
    std::type_index type = std::type_index(typeid(void));
    std::string method;  // the member pointer's bytes
    int tag = 0;
  };
  std::function<R(Args...)> fn_;
  std::shared_ptr<Identity> identity_;
};

using Action = Delegate<void()>;

}  // namespace pellumo
