// The outcome of a command: its answer record, or a refusal with an answer code and a text for
// the player's alert.
#pragma once

#include "protocol/wire/ErrorCode.h"

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace pellumo::server {

struct Failure {
  wire::ErrorCode code = wire::ErrorCode::INTERNAL;
  std::string message;
};

inline Failure Fail(wire::ErrorCode code, std::string message) { return Failure{code, std::move(message)}; }

template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Failure failure) : state_(std::move(failure)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() {
    assert(ok() && "Result::value() on a failure");
    return std::get<T>(state_);
  }
  const T& value() const {
    assert(ok() && "Result::value() on a failure");
    return std::get<T>(state_);
  }
  const Failure& failure() const {
    assert(!ok() && "Result::failure() on a success");
    return std::get<Failure>(state_);
  }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace pellumo::server
