#include "engine/render/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Engine.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace engine {

void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  dirty_ = true;
}

void Text::SetFont(std::string font) {
  if (font == font_) return;
  font_ = std::move(font);
  dirty_ = true;
}

void Text::SetFontSize(int size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  dirty_ = true;
}

void Text::SetAlignment(TextAlign align) {
  if (align == alignment_) return;
  alignment_ = align;
  dirty_ = true;
}

void Text::SetWrap(bool wrap) {
  if (wrap == wrap_) return;
  wrap_ = wrap;
  dirty_ = true;
}

void Text::SetLineSpacing(float spacing) {
  if (spacing == lineSpacing_) return;
  lineSpacing_ = spacing;
  dirty_ = true;
}

void Text::SetShadow(Colorf color, Vec2 offset) {
  shadowColor_ = color;
  shadowOffset_ = offset;
  dirty_ = true;
}

void Text::Deserialize(FieldReader& reader) {
  Graphic::Deserialize(reader);
  reader.Read("text", text_);
  reader.Read("font", font_);
  reader.Read("fontSize", fontSize_);
  reader.Read("wrap", wrap_);
  reader.Read("lineSpacing", lineSpacing_);
  reader.Read("shadowColor", shadowColor_);
  reader.Read("shadowOffset", shadowOffset_);
  reader.ReadEnum("alignment", alignment_,
                  {{"upper-left", TextAlign::kUpperLeft},
                   {"upper-center", TextAlign::kUpperCenter},
                   {"upper-right", TextAlign::kUpperRight},
                   {"middle-left", TextAlign::kMiddleLeft},
                   {"middle-center", TextAlign::kMiddleCenter},
                   {"middle-right", TextAlign::kMiddleRight},
                   {"lower-left", TextAlign::kLowerLeft},
                   {"lower-center", TextAlign::kLowerCenter},
                   {"lower-right", TextAlign::kLowerRight}});
  dirty_ = true;
}

void Text::OnDestroy() { texture_.reset(); }

Font* Text::ResolveFont(int pixelSize) const {
  Engine* engine = Engine::TryGet();
  FontLibrary* fonts = engine ? engine->resources().fonts() : nullptr;
  return fonts ? fonts->Get(font_, pixelSize) : nullptr;
}

Vec2 Text::PreferredSize() {
  Font* font = ResolveFont(fontSize_);
  if (!font) return {};
  int wrapWidth = wrap_ ? static_cast<int>(node()->rect().width) : 0;
  auto lines = WrapText(*font, text_, wrapWidth, wrap_);
  int widest = 0;
  for (auto& l : lines) widest = std::max(widest, l.width);
  float lineHeight = font->lineSkip() * lineSpacing_;
  return {static_cast<float>(widest), lineHeight * static_cast<float>(lines.size())};
}

void Text::Rebuild(DrawContext& context, int pixelSize, int wrapWidthPx) {
  ++renderCount_;
  dirty_ = false;
  cachedPixelSize_ = pixelSize;
  cachedWrapWidth_ = wrapWidthPx;
  Font* font = ResolveFont(pixelSize);
  if (!font || text_.empty()) {
    texture_.reset();
    textureWidth_ = textureHeight_ = 0;
    return;
  }
  auto lines = WrapText(*font, text_, wrapWidthPx, wrap_);
  int widest = 1;
  for (auto& l : lines) widest = std::max(widest, l.width);
  int lineHeight = static_cast<int>(std::lround(font->lineSkip() * lineSpacing_));
  int shadowX = static_cast<int>(std::lround(std::fabs(shadowOffset_.x) * pixelSize / std::max(1, fontSize_)));
  int shadowY = static_cast<int>(std::lround(std::fabs(shadowOffset_.y) * pixelSize / std::max(1, fontSize_)));
  bool shadow = shadowColor_.a > 0;
  int pad = shadow ? std::max(shadowX, shadowY) : 0;
  int width = std::max(widest, wrap_ ? wrapWidthPx : 0) + 2 * pad;
  int height = std::max(1, lineHeight * static_cast<int>(lines.size())) + 2 * pad;
  Bitmap canvas(width, height);
  int column = static_cast<int>(alignment_) % 3;  // 0 left, 1 centre, 2 right
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text.empty()) continue;
    Bitmap glyphs = font->Render(lines[i].text);
    int innerWidth = width - 2 * pad;
    int x = pad + (column == 0 ? 0 : column == 1 ? (innerWidth - glyphs.width) / 2 : innerWidth - glyphs.width);
    int y = pad + static_cast<int>(i) * lineHeight + (lineHeight - font->lineSkip()) / 2;
    if (shadow) {
      int dx = shadowOffset_.x >= 0 ? shadowX : -shadowX;
      int dy = shadowOffset_.y <= 0 ? shadowY : -shadowY;  // canvas y up, bitmap y down
      canvas.Blend(glyphs, x + dx, y + dy, shadowColor_);
    }
    canvas.Blend(glyphs, x, y);
  }
  if (texture_ && textureWidth_ == width && textureHeight_ == height) {
    context.device().UpdateTexture(*texture_, canvas);
  } else {
    texture_ = context.device().CreateTexture(canvas);
  }
  textureWidth_ = width;
  textureHeight_ = height;
}

void Text::Draw(DrawContext& context, const Affine& localToWorld) {
  Rect rect = node()->rect();
  // Rendered at the output's pixel scale, not the node's own scale: scale tweens (pops,
  // breathing buttons) then stretch the cached texture instead of re-rendering every frame.
  int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize_ * context.pixelScale())));
  float unitsPerPixel = static_cast<float>(fontSize_) / pixelSize;
  int wrapWidthPx = static_cast<int>(std::floor(rect.width / unitsPerPixel));
  if (dirty_ || pixelSize != cachedPixelSize_ || (wrap_ && wrapWidthPx != cachedWrapWidth_)) {
    Rebuild(context, pixelSize, wrapWidthPx);
  }
  if (!texture_) return;
  float w = textureWidth_ * unitsPerPixel, h = textureHeight_ * unitsPerPixel;
  int column = static_cast<int>(alignment_) % 3, row = static_cast<int>(alignment_) / 3;  // row 0 upper
  float x = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - w) / 2 : rect.x + rect.width - w;
  float y = row == 0 ? rect.y + rect.height - h : row == 1 ? rect.y + (rect.height - h) / 2 : rect.y;
  if (wrap_) x = rect.x + (rect.width - w) / 2;  // the bitmap spans the wrap width; lines align inside it
  context.Quad(localToWorld, texture_.get(), {x, y, w, h}, {0, 0, 1, 1}, EffectiveColor());
}

}  // namespace engine
