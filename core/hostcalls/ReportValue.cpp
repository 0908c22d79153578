/*
 * Formats report numbers as text; seven digits hide float widening, so 0.1f prints as "0.1".
 */
#include "core/hostcalls/ReportValue.h"

#include <cstdio>

namespace pellumo {

std::string ReportValue::Text() const {
  if (const int64_t* whole = std::get_if<int64_t>(&value_)) return std::to_string(*whole);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7g", std::get<double>(value_));
  return buffer;
}

}  // namespace pellumo
