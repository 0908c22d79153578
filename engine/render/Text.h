#pragma once

#include <memory>
#include <string>

#include "engine/render/Graphic.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Texture.h"

namespace engine {

class Font;

// A text in the node's rectangle: TrueType font by resource name, size in canvas units, colour,
// alignment, wrapping and line spacing, with an optional drop shadow. The text is rasterised at
// the output's pixel scale once and re-rendered only when something that changes its pixels
// changes (colour and alpha are applied when drawing).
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
  void SetShadow(Colorf color, Vec2 offset);

  // Size the text needs at its font size, in canvas units, when wrapped at the node's width.
  Vec2 PreferredSize();
  // How many times the cached texture was rebuilt (for tests and benchmarks).
  int renderCount() const { return renderCount_; }

  void Draw(DrawContext& context, const Affine& localToWorld) override;
  void Deserialize(FieldReader& reader) override;

 protected:
  void OnDestroy() override;

 private:
  void Rebuild(DrawContext& context, int pixelSize, int wrapWidthPx);
  Font* ResolveFont(int pixelSize) const;

  std::string text_;
  std::string font_ = kDefaultFont;
  int fontSize_ = 28;
  TextAlign alignment_ = TextAlign::kMiddleCenter;
  bool wrap_ = true;
  float lineSpacing_ = 1.0f;
  Colorf shadowColor_ = Colorf::Clear();
  Vec2 shadowOffset_{0, -2};

  // Cache of the rendered text and the inputs it was rendered from.
  bool dirty_ = true;
  int cachedPixelSize_ = 0;
  int cachedWrapWidth_ = -1;
  std::shared_ptr<Texture> texture_;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  int renderCount_ = 0;
};

}  // namespace engine
