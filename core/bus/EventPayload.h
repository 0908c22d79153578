#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>

namespace pellumo {

// The payload of one dispatch, carried without touching the heap. A value that copies trivially
// and fits in kInlineSize bytes (numbers, flags, enums, pointers, small records such as
// ServerReturn) is copied in; anything else (strings, answer records) is seen in place, so it must
// outlive the dispatch and stay unchanged during it -- which a value passed straight to
// DispatchEvent does, temporaries included, since those live to the end of the call.
//
// Like a string_view, a payload is never kept: a listener that keeps the value copies it (*Get<T>()
// or Copy()). Get<T> answers for exactly the decayed type that was passed, as std::any does: a
// string literal arrives as const char*, `this` of a TeaserDragUI as TeaserDragUI*. A std::any
// passed in is looked through, so its content is the payload.
class EventPayload {
 public:
  static constexpr size_t kInlineSize = 16;

  EventPayload() = default;
  // The type kept is std::decay_t<T>, as std::any's.
  template <typename T>
    requires(!std::is_same_v<std::decay_t<T>, EventPayload>)
  EventPayload(T&& value) {  // NOLINT: implicit, so DispatchEvent(type, value) reads naturally
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, std::any>) {
      if (!value.has_value()) return;
      kind_ = Kind::kAny;
      object_ = std::addressof(value);
    } else if constexpr (kFitsInline<D>) {
      kind_ = Kind::kInline;
      ops_ = &kOps<D>;
      ::new (static_cast<void*>(buffer_)) D(value);  // decays an array or function to its pointer
    } else {
      kind_ = Kind::kInPlace;
      ops_ = &kOps<D>;
      object_ = std::addressof(value);
    }
  }

  bool HasValue() const { return kind_ != Kind::kEmpty; }
  // The payload's type; typeid(void) when there is none.
  const std::type_info& Type() const {
    if (kind_ == Kind::kAny) return static_cast<const std::any*>(object_)->type();
    return ops_ ? *ops_->type : typeid(void);
  }

  // The payload as T, or null when it holds something else (or nothing). Valid for the dispatch.
  template <typename T>
  const T* Get() const {
    using U = std::remove_cv_t<T>;
    if (kind_ == Kind::kAny) return std::any_cast<U>(static_cast<const std::any*>(object_));
    // The table's address identifies the type: an inline variable has one address in the program
    // (GCC makes it a unique symbol across shared objects too), and unlike comparing type_infos a
    // mismatch costs no string comparison, which every listener probing for its kind would pay.
    if (ops_ != &kOps<U>) return nullptr;
    if (kind_ == Kind::kInline) return std::launder(reinterpret_cast<const U*>(buffer_));
    return static_cast<const U*>(object_);
  }

  // A copy of the payload that may be kept (this one allocates as std::any does).
  std::any Copy() const {
    switch (kind_) {
      case Kind::kEmpty: return {};
      case Kind::kInline: return ops_->copy(buffer_);
      case Kind::kInPlace: return ops_->copy(object_);
      case Kind::kAny: return *static_cast<const std::any*>(object_);
    }
    return {};
  }

 private:
  enum class Kind : uint8_t { kEmpty, kInline, kInPlace, kAny };
  struct Ops {
    const std::type_info* type;
    std::any (*copy)(const void* value);
  };
  template <typename D>
  static std::any CopyOf(const void* value) {
    return std::any(*static_cast<const D*>(value));
  }
  template <typename D>
  static inline const Ops kOps{&typeid(D), &CopyOf<D>};
  template <typename D>
  static constexpr bool kFitsInline = std::is_trivially_copyable_v<D> && sizeof(D) <= kInlineSize &&
                                      alignof(D) <= 8;

  const Ops* ops_ = nullptr;
  union {
    const void* object_ = nullptr;
    alignas(8) unsigned char buffer_[kInlineSize];
  };
  Kind kind_ = Kind::kEmpty;
};

}  // namespace pellumo
