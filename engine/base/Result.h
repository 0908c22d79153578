#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine {

// An expected failure described for a person: which file or input, where in it, and what is wrong.
struct Error {
  std::string message;
};

// The value of an operation that can fail in an expected way (a missing file, bad JSON, a
// refused connection). Programmer errors are assertions, not Results.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}                 // NOLINT: implicit by design
  Result(Error error) : state_(std::move(error)) {}             // NOLINT: implicit by design

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok() && "Result::value() called on an error; check ok() first");
    return std::get<T>(state_);
  }
  const T& value() const& {
    assert(ok() && "Result::value() called on an error; check ok() first");
    return std::get<T>(state_);
  }
  T&& value() && {
    assert(ok() && "Result::value() called on an error; check ok() first");
    return std::get<T>(std::move(state_));
  }
  const Error& error() const {
    assert(!ok() && "Result::error() called on a success");
    return std::get<Error>(state_);
  }
  T value_or(T fallback) const { return ok() ? std::get<T>(state_) : std::move(fallback); }

 private:
  std::variant<T, Error> state_;
};

// Result of an operation with no value.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error)) {}  // NOLINT: implicit by design
  static Status Ok() { return {}; }

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const {
    assert(!ok() && "Status::error() called on a success");
    return *error_;
  }

 private:
  std::optional<Error> error_;
};

}  // namespace engine
