/*
 * Turns hexadecimal colour text into float channels, leaving the output untouched when the text is
 * rejected.
 */
#include "engine/base/Math.h"

#include <cstring>

namespace engine {

namespace {
int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}
}  // namespace

bool ParseHexColor(const char* text, Colorf& out) {
  if (!text) return false;
  if (*text == '#') ++text;
  size_t n = std::strlen(text);
  if (n != 6 && n != 8) return false;
  int v[8] = {15, 15, 15, 15, 15, 15, 15, 15};
  for (size_t i = 0; i < n; ++i) {
    v[i] = HexDigit(text[i]);
    if (v[i] < 0) return false;
  }
  // Two digits make one channel: "80" gives 8 * 16 + 0 = 128, or about 0.502 after dividing by
  // 255.
  auto byte = [&](int i) { return static_cast<float>(v[i] * 16 + v[i + 1]) / 255.0f; };
  out = {byte(0), byte(2), byte(4), n == 8 ? byte(6) : 1.0f};
  return true;
}

}  // namespace engine
