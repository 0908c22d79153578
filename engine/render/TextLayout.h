#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/RichText.h"

namespace engine {

class Font;

// Where text sits in its rectangle.
enum class TextAlign {
  kUpperLeft, kUpperCenter, kUpperRight,
  kMiddleLeft, kMiddleCenter, kMiddleRight,
  kLowerLeft, kLowerCenter, kLowerRight,
};

// Styled text broken into lines, in output pixels: what a Text renders and measures. Lines break
// at '\n' always and, when wrapping, at spaces before a word that would pass the width (a word
// wider than the whole line is cut between characters). Spaces where a line breaks stay on the
// line they end but add no width.
class TextLayout {
 public:
  // One stretch of a line in one run's style.
  struct Piece {
    std::string text;
    Font* font = nullptr;
    TextStyle style;
    int x = 0;           // from the line's left edge
    int width = 0;
    size_t firstChar = 0;  // visible-character index of its first character
    size_t charCount = 0;
  };
  struct Line {
    std::vector<Piece> pieces;
    int width = 0;     // without trailing spaces
    int top = 0;       // from the layout's top
    int height = 0;
    int baseline = 0;  // from the line's top
    size_t firstChar = 0;
    size_t charCount = 0;  // including the spaces and '\n' that end it
  };

  // The font for a pixel size (the text component's face); null when none can be opened.
  using FontForSize = std::function<Font*(int pixelSize)>;
  struct Settings {
    int pixelSize = 28;            // of unstyled runs
    float pixelsPerUnit = 1;       // turns <size=N> (canvas units) into pixels
    int maxWidth = 0;              // pixels; with wrap, the width lines break at
    bool wrap = true;
    float lineSpacing = 1;         // multiple of the tallest line skip in the line
  };

  static TextLayout Build(const RichText& text, const FontForSize& fonts, const Settings& settings);

  const std::vector<Line>& lines() const { return lines_; }
  int width() const { return width_; }    // the widest line
  int height() const { return height_; }  // all lines
  size_t charCount() const { return charCount_; }

  // How many characters, counted from the start, lie on the lines that fit in `maxHeight`
  // pixels; without wrapping a line wider than `maxWidth` also stops the count at its last
  // character that fits.
  size_t CountFitting(int maxWidth, int maxHeight) const;
  // The line holding the caret before character `index` (at the end: the last line) and the
  // caret's x from that line's left edge.
  struct Caret {
    size_t line = 0;
    int x = 0;
  };
  Caret CaretAt(size_t index) const;

 private:
  std::vector<Line> lines_;
  int width_ = 0;
  int height_ = 0;
  size_t charCount_ = 0;
};

// Number of UTF-8 characters in `text`.
size_t Utf8Length(std::string_view text);
// Byte length of the first `count` UTF-8 characters.
size_t Utf8Prefix(std::string_view text, size_t count);

}  // namespace engine
