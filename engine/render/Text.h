#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Graphic.h"
#include "engine/render/TextLayout.h"
#include "engine/platform/Texture.h"

namespace engine {

class FieldReader;
// Reads an alignment named in a template ("upper-left" ... "middle-center" ... "lower-right").
void ReadTextAlign(FieldReader& reader, std::string_view key, TextAlign& out);

class Font;

// A text in the node's rectangle: TrueType font by resource name, size in canvas units, colour,
// alignment, wrapping and line spacing, an optional drop shadow, and rich-text tags
// (<color=#RRGGBB>, <size=N>; see RichText) unless richText is off. Characters the font lacks
// come from the fallback faces (DejaVu Sans, colour emoji).
//
// The text is laid out and rasterised at the output's pixel scale once, and again only when
// something that changes its pixels changes: text, font, size, alignment, wrapping, spacing,
// shadow, colour (not alpha), the grey look, the output scale or the wrap width. Colours are
// in the pixels because a colour tint at draw time costs the software renderer several times
// more than a plain copy; alpha stays a draw-time tint, so fades cost nothing.
//
// Two effects set the letters off a busy or coloured background, drawn under the letters: an
// outline that grows every glyph by a round pen (outlineColor, outlineWidth in canvas units),
// and a drop shadow of the outlined shape moved by shadowOffset and softened by shadowBlur.
// Both are rendered at the output's pixel scale with the letters, so they stay crisp.
//
// Template fields: text, font ("Fonts/Quicksand-Bold"), fontSize (28), color, alignment
// (upper-left ... lower-right, default middle-center), wrap (true), lineSpacing (1), richText
// (true), outlineColor (none), outlineWidth (3), shadowColor (none), shadowOffset ([0, -2]),
// shadowBlur (0), raycastTarget, gray.
class Text : public Graphic {
 public:
  static constexpr const char* kDefaultFont = "Fonts/Quicksand-Bold";

  const std::string& text() const { return text_; }
  void SetText(std::string text);
  const std::string& font() const { return font_; }
  void SetFont(std::string font);
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);
  TextAlign alignment() const { return alignment_; }
  void SetAlignment(TextAlign align);
  bool wrap() const { return wrap_; }
  void SetWrap(bool wrap);
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float spacing);
  bool richText() const { return richText_; }
  void SetRichText(bool on);
  void SetShadow(Colorf color, Vec2 offset, float blur = 0);
  // An outline of `width` canvas units; a clear colour or a width of 0 draws none.
  void SetOutline(Colorf color, float width);
  Colorf outlineColor() const { return outlineColor_; }
  float outlineWidth() const { return outlineWidth_; }
  Colorf shadowColor() const { return shadowColor_; }

  // ---- Measuring, at the output's pixel scale (the last one drawn at, else the engine's) ----
  // Size the text needs at its font size, in canvas units, when wrapped at the node's width.
  Vec2 PreferredSize();
  // How many characters of `value` (tags not counted) fit in the node's rectangle with this
  // text's settings: the characters of the lines that fit in its height, and without wrapping
  // those of a line up to its right edge.
  size_t CountFittingCharacters(std::string_view value);
  size_t VisibleCharacterCount() { return CountFittingCharacters(text_); }
  // Shows `value` if all of it fits; otherwise its first (fitting - 3) characters followed by
  // "…" (one character, U+2026).
  void SetTextWithEllipsis(const std::string& value);
  // Where a caret before character `index` (tags not counted) stands, in the node's local
  // space: a zero-width rectangle one line high.
  Rect CaretRect(size_t index);

  // How many times the cached texture was rebuilt (for tests and benchmarks).
  int renderCount() const { return renderCount_; }

  void Draw(DrawContext& context, const Affine& localToWorld) override;
  void Deserialize(FieldReader& reader) override;

 protected:
  void OnDestroy() override;

 private:
  struct Metrics {
    int pixelSize;
    float unitsPerPixel;
    int widthPx;   // the rectangle in pixels
    int heightPx;
  };
  Metrics MetricsAt(float pixelScale) const;
  float MeasureScale() const;
  TextLayout BuildLayout(std::string_view value, const Metrics& m) const;
  // The cached layout of text_ at `pixelScale`, rebuilt when stale.
  const TextLayout& CurrentLayout(float pixelScale);
  // Where the unpadded bitmap sits in the node's rectangle, in local units.
  Rect InnerRect(const TextLayout& layout, const Metrics& m) const;
  void Rebuild(DrawContext& context, const TextLayout& layout, const Metrics& m);
  Font* ResolveFont(int pixelSize) const;
  void Changed() { layoutDirty_ = true; }

  std::string text_;
  std::string font_ = kDefaultFont;
  int fontSize_ = 28;
  TextAlign alignment_ = TextAlign::kMiddleCenter;
  bool wrap_ = true;
  float lineSpacing_ = 1.0f;
  bool richText_ = true;
  Colorf outlineColor_ = Colorf::Clear();
  float outlineWidth_ = 3;
  Colorf shadowColor_ = Colorf::Clear();
  Vec2 shadowOffset_{0, -2};
  float shadowBlur_ = 0;

  // The layout of text_ and the inputs it was made from.
  TextLayout layout_;
  bool layoutDirty_ = true;
  float layoutScale_ = 0;
  int layoutWidthPx_ = -1;
  int layoutVersion_ = 0;
  float lastDrawScale_ = 0;

  // The rendered texture and what it was rendered from.
  std::shared_ptr<Texture> texture_;
  int renderedVersion_ = -1;
  Colorf renderedBase_;
  bool renderedGray_ = false;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  int pad_ = 0;
  int renderCount_ = 0;
};

}  // namespace engine
