/*
 * Lays out a text, rasterises it with its effects into a cached texture and draws that texture as
 * one quad. Setters and Deserialize mark the layout dirty; CurrentLayout rebuilds it at the next
 * draw or measurement and raises a version number, which Draw compares with the one last rendered
 * to decide whether Rebuild must make new pixels. PreferredSize and CaretRect use the same cached
 * layout, at the last drawn scale if there was one. Layout works in whole pixels, and Metrics
 * holds the factor back to canvas units.
 */
#include "engine/render/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/context/EngineContext.h"
#include "engine/render/DrawContext.h"
#include "engine/render/TextEffects.h"
#include "engine/platform/Font.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"

namespace engine {

void ReadTextAlign(FieldReader& reader, std::string_view key, TextAlign& out) {
  reader.ReadEnum(key, out,
                  {{"upper-left", TextAlign::kUpperLeft},
                   {"upper-center", TextAlign::kUpperCenter},
                   {"upper-right", TextAlign::kUpperRight},
                   {"middle-left", TextAlign::kMiddleLeft},
                   {"middle-center", TextAlign::kMiddleCenter},
                   {"middle-right", TextAlign::kMiddleRight},
                   {"lower-left", TextAlign::kLowerLeft},
                   {"lower-center", TextAlign::kLowerCenter},
                   {"lower-right", TextAlign::kLowerRight}});
}

namespace {
constexpr const char* kEllipsis = "\xE2\x80\xA6";  // U+2026
}

void Text::SetText(std::string text) {
  // An unchanged string returns early, so setting the same text each frame costs neither a layout
  // nor a render.
  if (text == text_) return;
  text_ = std::move(text);
  Changed();
}

void Text::SetFont(std::string font) {
  if (font == font_) return;
  font_ = std::move(font);
  Changed();
}

void Text::SetFontSize(int size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  Changed();
}

void Text::SetAlignment(TextAlign align) {
  if (align == alignment_) return;
  alignment_ = align;
  Changed();
}

void Text::SetWrap(bool wrap) {
  if (wrap == wrap_) return;
  wrap_ = wrap;
  Changed();
}

void Text::SetLineSpacing(float spacing) {
  if (spacing == lineSpacing_) return;
  lineSpacing_ = spacing;
  Changed();
}

void Text::SetRichText(bool on) {
  if (on == richText_) return;
  richText_ = on;
  Changed();
}

void Text::SetShadow(Colorf color, Vec2 offset, float blur) {
  shadowColor_ = color;
  shadowOffset_ = offset;
  // A negative blur counts as 0. Values are not compared with the old ones here, so each call
  // leads to a new layout and render.
  shadowBlur_ = std::max(0.0f, blur);
  Changed();
}

void Text::SetOutline(Colorf color, float width) {
  outlineColor_ = color;
  outlineWidth_ = std::max(0.0f, width);
  Changed();
}

void Text::Deserialize(FieldReader& reader) {
  Graphic::Deserialize(reader);
  reader.Read("text", text_);
  reader.Read("font", font_);
  reader.Read("fontSize", fontSize_);
  reader.Read("wrap", wrap_);
  reader.Read("lineSpacing", lineSpacing_);
  reader.Read("richText", richText_);
  reader.Read("shadowColor", shadowColor_);
  reader.Read("shadowOffset", shadowOffset_);
  reader.Read("shadowBlur", shadowBlur_);
  reader.Read("outlineColor", outlineColor_);
  reader.Read("outlineWidth", outlineWidth_);
  // Template values go straight into the fields, past the setters, so the limits of SetShadow and
  // SetOutline are applied again.
  shadowBlur_ = std::max(0.0f, shadowBlur_);
  outlineWidth_ = std::max(0.0f, outlineWidth_);
  ReadTextAlign(reader, "alignment", alignment_);
  Changed();
}

void Text::OnDestroy() { texture_.reset(); }

Font* Text::ResolveFont(int pixelSize) const {
  EngineContext* engine = EngineContext::TryGet();
  FontLibrary* fonts = engine ? engine->resources().fonts() : nullptr;
  return fonts ? fonts->Get(font_, pixelSize) : nullptr;
}

float Text::MeasureScale() const {
  if (lastDrawScale_ > 0) return lastDrawScale_;
  // Before the first draw the engine's canvas transform supplies the scale; without an engine, or
  // with a scale not above zero, one pixel per unit is assumed.
  if (EngineContext* engine = EngineContext::TryGet()) {
    float s = engine->CanvasToScreen().a;
    if (s > 0) return s;
  }
  return 1;
}

Text::Metrics Text::MetricsAt(float pixelScale) const {
  Metrics m;
  m.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize_ * pixelScale)));
  // Derived from the rounded pixel size, not from `pixelScale`, so that converted sizes match the
  // font really used. Size 28 at scale 1.3 gives 36.4, rounded to 36 pixels, and 28/36 = 0.778
  // units per pixel rather than 1/1.3 = 0.769.
  m.unitsPerPixel = static_cast<float>(std::max(1, fontSize_)) / static_cast<float>(m.pixelSize);
  Rect rect = node() ? node()->rect() : Rect{};
  // A hair of slack so a rectangle sized exactly to its lines keeps them all.
  m.widthPx = std::max(0, static_cast<int>(std::floor(rect.width / m.unitsPerPixel + 0.01f)));
  m.heightPx = std::max(0, static_cast<int>(std::floor(rect.height / m.unitsPerPixel + 0.01f)));
  return m;
}

// Leaves the cached layout alone, so a candidate string can be measured without disturbing the
// text on show.
TextLayout Text::BuildLayout(std::string_view value, const Metrics& m) const {
  TextLayout::Settings s;
  s.pixelSize = m.pixelSize;
  s.pixelsPerUnit = 1.0f / m.unitsPerPixel;
  s.maxWidth = m.widthPx;
  s.wrap = wrap_;
  s.lineSpacing = lineSpacing_;
  return TextLayout::Build(RichText::Parse(value, richText_), [this](int px) { return ResolveFont(px); }, s);
}

const TextLayout& Text::CurrentLayout(float pixelScale) {
  Metrics m = MetricsAt(pixelScale);
  // The rectangle's width matters only when wrapping. Otherwise a resized node keeps its layout,
  // since InnerRect places the lines anew from the current rectangle.
  if (layoutDirty_ || pixelScale != layoutScale_ || (wrap_ && m.widthPx != layoutWidthPx_)) {
    layout_ = BuildLayout(text_, m);
    layoutDirty_ = false;
    layoutScale_ = pixelScale;
    layoutWidthPx_ = m.widthPx;
    ++layoutVersion_;
  }
  return layout_;
}

Vec2 Text::PreferredSize() {
  float scale = MeasureScale();
  const TextLayout& layout = CurrentLayout(scale);
  // Must use the same scale as the layout, whose width and height are in that scale's pixels.
  float upp = MetricsAt(scale).unitsPerPixel;
  return {static_cast<float>(layout.width()) * upp, static_cast<float>(layout.height()) * upp};
}

size_t Text::CountFittingCharacters(std::string_view value) {
  Metrics m = MetricsAt(MeasureScale());
  return BuildLayout(value, m).CountFitting(m.widthPx, m.heightPx);
}

void Text::SetTextWithEllipsis(const std::string& value) {
  size_t fitting = CountFittingCharacters(value);
  RichText rich = RichText::Parse(value, richText_);
  if (fitting >= rich.visibleLength()) {
    SetText(value);
    return;
  }
  // The last three fitting characters make room for the ellipsis: if 10 fit, 7 are kept. With
  // fewer than three, only the tags before the first character remain in front of it.
  size_t keep = fitting >= 3 ? fitting - 3 : 0;
  // The cut is a byte offset in the source, so tags opened before it are kept. Left unclosed, they
  // last to the end of the text and style the ellipsis too.
  SetText(value.substr(0, rich.SourcePrefix(keep)) + kEllipsis);
}

Rect Text::InnerRect(const TextLayout& layout, const Metrics& m) const {
  Rect rect = node()->rect();
  // Wrapped lines are aligned within the full wrap width, unwrapped ones within the widest line.
  // Rebuild sizes its bitmap by the same rule, and the two must agree or the letters shift.
  int innerPx = wrap_ ? std::max(m.widthPx, layout.width()) : layout.width();
  float w = static_cast<float>(innerPx) * m.unitsPerPixel, h = static_cast<float>(layout.height()) * m.unitsPerPixel;
  // Relies on the alignments being numbered row by row, three to a row: value 5 gives column 2 and
  // row 1, the middle right.
  int column = static_cast<int>(alignment_) % 3, row = static_cast<int>(alignment_) / 3;  // row 0 upper
  float x = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - w) / 2 : rect.x + rect.width - w;
  float y = row == 0 ? rect.y + rect.height - h : row == 1 ? rect.y + (rect.height - h) / 2 : rect.y;
  return {x, y, w, h};
}

Rect Text::CaretRect(size_t index) {
  float scale = MeasureScale();
  Metrics m = MetricsAt(scale);
  const TextLayout& layout = CurrentLayout(scale);
  Rect inner = InnerRect(layout, m);
  TextLayout::Caret caret = layout.CaretAt(index);
  // Has to come before the lookup below, as there is no line to index when the layout is empty.
  if (layout.lines().empty()) return {inner.x, inner.y, 0, inner.height};
  const TextLayout::Line& line = layout.lines()[caret.line];
  int innerPx = static_cast<int>(std::lround(inner.width / m.unitsPerPixel));
  int column = static_cast<int>(alignment_) % 3;
  // The same integer arithmetic as in Rebuild, so that the caret lands on the pixel column where
  // the glyphs were drawn.
  int lineX = column == 0 ? 0 : column == 1 ? (innerPx - line.width) / 2 : innerPx - line.width;
  float x = inner.x + static_cast<float>(lineX + caret.x) * m.unitsPerPixel;
  float top = inner.y + inner.height - static_cast<float>(line.top) * m.unitsPerPixel;
  float h = static_cast<float>(line.height) * m.unitsPerPixel;
  return {x, top - h, 0, h};
}

void Text::Rebuild(DrawContext& context, const TextLayout& layout, const Metrics& m) {
  ++renderCount_;
  // Recorded before the early return below, so an empty text is not taken as stale at each draw.
  renderedVersion_ = layoutVersion_;
  renderedBase_ = color();
  renderedGray_ = gray();
  if (layout.charCount() == 0) {
    // Without a texture Draw stops before its quad, so the old letters vanish.
    texture_.reset();
    textureWidth_ = textureHeight_ = 0;
    return;
  }
  float toPx = 1.0f / m.unitsPerPixel;
  bool outline = outlineColor_.a > 0 && outlineWidth_ > 0;
  bool shadow = shadowColor_.a > 0;
  float outlinePx = outline ? outlineWidth_ * toPx : 0;
  int shadowX = shadow ? static_cast<int>(std::lround(shadowOffset_.x * toPx)) : 0;
  int shadowY = shadow ? static_cast<int>(std::lround(-shadowOffset_.y * toPx)) : 0;  // canvas y up, bitmap y down
  // Blur makes three passes of this radius and so spreads up to three times as far, which is why
  // the padding takes 3 * blurPx.
  int blurPx = shadow ? static_cast<int>(std::lround(shadowBlur_ * toPx)) : 0;
  // Room on every side for the outline, the shadow's offset and its blur.
  pad_ = static_cast<int>(std::ceil(outlinePx + (outline ? 0.5f : 0))) +
         (shadow ? std::max(std::abs(shadowX), std::abs(shadowY)) + 3 * blurPx : 0);
  int innerWidth = std::max(1, wrap_ ? std::max(m.widthPx, layout.width()) : layout.width());
  // An outline of 3 pixels pads by 4 (3.5 rounded up) and an unblurred shadow moved by 2 pixels
  // adds 2, so an inner width of 100 becomes 112.
  int width = innerWidth + 2 * pad_;
  int height = std::max(1, layout.height()) + 2 * pad_;
  Bitmap letters(width, height);
  Colorf base = color();
  // Opaque on purpose: Draw applies the colour's alpha as a tint, and using it here as well would
  // fade the letters twice.
  Colorf plain{base.r, base.g, base.b, 1};
  int column = static_cast<int>(alignment_) % 3;  // 0 left, 1 centre, 2 right
  for (const TextLayout::Line& line : layout.lines()) {
    int lineX = pad_ + (column == 0 ? 0 : column == 1 ? (innerWidth - line.width) / 2 : innerWidth - line.width);
    for (const TextLayout::Piece& piece : line.pieces) {
      // A piece with no font or with nothing but spaces has no pixels to add; the others carry
      // their own x, so skipping it moves nothing.
      if (!piece.font || piece.text.find_first_not_of(' ') == std::string::npos) continue;
      Bitmap glyphs = piece.font->Render(piece.text);
      int x = lineX + piece.x;
      // Aligns pieces of different sizes on one baseline: with the baseline at 30, ascents of 30
      // and 12 start 0 and 18 pixels below the line's top.
      int y = pad_ + line.top + line.baseline - piece.font->ascent();
      letters.Blend(glyphs, x, y, piece.style.hasColor ? piece.style.color : plain);
    }
  }
  Bitmap canvas(width, height);
  if (outline || shadow) {
    // Shadow, then outline, then the letters: each layer under the next.
    std::vector<float> body = TextEffects::Coverage(letters);
    // Replaces the mask before the shadow is painted, so the shadow follows the outlined shape
    // rather than the bare letters.
    if (outline) body = TextEffects::Dilate(body, width, height, outlinePx);
    if (shadow) {
      TextEffects::Paint(canvas, TextEffects::Blur(body, width, height, blurPx), shadowX, shadowY, shadowColor_);
    }
    if (outline) TextEffects::Paint(canvas, body, 0, 0, outlineColor_);
    canvas.Blend(letters, 0, 0);
  } else {
    canvas = std::move(letters);
  }
  // Runs after the layers are combined, so the outline, the shadow and coloured runs turn grey as
  // well.
  if (gray()) canvas = canvas.Grayscale();
  // The texture is updated in place only when its size is unchanged; otherwise a new one takes its
  // place.
  if (texture_ && textureWidth_ == width && textureHeight_ == height) {
    context.device().UpdateTexture(*texture_, canvas);
  } else {
    texture_ = context.device().CreateTexture(canvas);
  }
  textureWidth_ = width;
  textureHeight_ = height;
}

void Text::Draw(DrawContext& context, const Affine& localToWorld) {
  // Rendered at the output's pixel scale, not the node's own scale: scale tweens (pops,
  // breathing buttons) then stretch the cached texture instead of re-rendering every frame.
  float scale = context.pixelScale();
  // Kept for MeasureScale: measuring at another scale between draws would make CurrentLayout
  // rebuild back and forth.
  lastDrawScale_ = scale;
  Metrics m = MetricsAt(scale);
  // Must precede the staleness test, since it may raise layoutVersion_.
  const TextLayout& layout = CurrentLayout(scale);
  Colorf base = color();
  // Colours are in the pixels: a new colour (not a new alpha) or the grey look draws them again.
  bool stale = renderedVersion_ != layoutVersion_ || base.r != renderedBase_.r || base.g != renderedBase_.g ||
               base.b != renderedBase_.b || gray() != renderedGray_;
  if (stale) Rebuild(context, layout, m);
  if (!texture_) return;
  Rect inner = InnerRect(layout, m);
  // The quad grows outwards by the padding, so effects spill past the rectangle while the letters
  // stay where InnerRect puts them.
  float pad = static_cast<float>(pad_) * m.unitsPerPixel;
  Rect quad{inner.x - pad, inner.y - pad, static_cast<float>(textureWidth_) * m.unitsPerPixel,
            static_cast<float>(textureHeight_) * m.unitsPerPixel};
  // Only alpha and the control's state tint apply on top of the pixels' own colours.
  Colorf tint = Colorf{1, 1, 1, base.a} * stateTint();
  // The pixels are already grey, but a coloured state tint would bring colour back, so the tint is
  // reduced to its brightness too.
  if (gray()) {
    float l = 0.299f * tint.r + 0.587f * tint.g + 0.114f * tint.b;
    tint = {l, l, l, tint.a};
  }
  context.Quad(localToWorld, texture_.get(), quad, {0, 0, 1, 1}, tint);
}

}  // namespace engine
