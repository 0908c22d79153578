#pragma once
// Draws colour emoji from a bitmap colour font (Noto Color Emoji) into square PNG files with a
// transparent background. The code point sequence is shaped with HarfBuzz, so flags (pairs of
// regional indicators), keycaps, skin tones and joined sequences become the font's single
// ligature glyph. The font has one bitmap strike (109 px em, about 136 x 128 px glyphs); the
// bitmaps are scaled to fit the square with a small margin.

#include <memory>
#include <string>

namespace pellumo::tools {

class EmojiRasterizer {
 public:
  ~EmojiRasterizer();
  EmojiRasterizer(const EmojiRasterizer&) = delete;
  EmojiRasterizer& operator=(const EmojiRasterizer&) = delete;

  // Opens the font; on failure returns null and sets `error`.
  static std::unique_ptr<EmojiRasterizer> Open(const std::string& fontPath, std::string& error);

  // Renders `codepoints` centred in a size x size PNG at `pngPath`. Returns an empty string on
  // success, otherwise why it failed (for instance a sequence the font has no glyph for, or a
  // country code it has no flag for). On success `glyphId`, when given, receives the font glyph
  // drawn, so a caller can tell two rows that draw the same picture.
  std::string Render(const std::u32string& codepoints, int size, const std::string& pngPath,
                     unsigned* glyphId = nullptr);

 private:
  EmojiRasterizer() = default;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pellumo::tools
