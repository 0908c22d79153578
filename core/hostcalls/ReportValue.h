#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

namespace pellumo {

// A number in an analytics parameter string. Whole numbers are written as they are; other
// numbers in general format with at most 7 significant digits ("1234.568", "0.5", "1.5e+07").
class ReportValue {
 public:
  template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
  ReportValue(T value) {  // NOLINT: implicit, so report calls take plain numbers
    if constexpr (std::is_integral_v<T>) {
      value_ = static_cast<int64_t>(value);
    } else {
      value_ = static_cast<double>(value);
    }
  }

  std::string Text() const;

 private:
  std::variant<int64_t, double> value_;
};

}  // namespace pellumo
