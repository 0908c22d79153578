#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Font;

// Where text sits in its rectangle.
enum class TextAlign {
  kUpperLeft, kUpperCenter, kUpperRight,
  kMiddleLeft, kMiddleCenter, kMiddleRight,
  kLowerLeft, kLowerCenter, kLowerRight,
};

struct TextLine {
  std::string text;
  int width = 0;  // pixels
};

// Breaks `text` into lines no wider than `maxWidth` pixels (at spaces where possible, between
// characters inside a word that alone is too wide). '\n' always breaks. With `wrap` false only
// '\n' breaks.
std::vector<TextLine> WrapText(Font& font, std::string_view text, int maxWidth, bool wrap);

// Number of UTF-8 characters in `text`.
size_t Utf8Length(std::string_view text);
// Byte length of the first `count` UTF-8 characters.
size_t Utf8Prefix(std::string_view text, size_t count);

}  // namespace engine
