#pragma once
// How the side-by-side benches print a figure over their runs: min / median / max.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// "min / median / max" of the runs' figures, each printed with format.
inline std::string Spread(std::vector<double> v, const char* format) {
  if (v.empty()) return "-";
  std::sort(v.begin(), v.end());
  char buffer[128];
  const std::string f = std::string(format) + " / " + format + " / " + format;
  std::snprintf(buffer, sizeof buffer, f.c_str(), v.front(), v[v.size() / 2], v.back());
  return buffer;
}

// The median of a sample (the upper one of an even count).
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace bench
