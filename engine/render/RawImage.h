#pragma once

#include <memory>
#include <string>

#include "engine/render/Graphic.h"
#include "engine/platform/Texture.h"
#include "engine/render/WritableTexture.h"

namespace engine {

// A picture drawn whole over the node's rectangle (stretched, no slicing or fill), tinted by
// the graphic colour, from a sprite resource or from a writable texture of its own. Made
// writable, it copies its picture's pixels (or starts blank at `writableSize`) so game code can
// read and change them; the changed pixels reach the screen at the next draw.
//
// Template fields: texture (sprite path, "Teaser/dirt"), uvRect ([x, y, w, h] of the picture,
// 0..1, y down; default the whole), writable (false), writableSize ([w, h] pixels for a blank
// writable texture without a picture), writableFill (colour of that blank, default clear),
// color, raycastTarget, gray.
class RawImage : public Graphic {
 public:
  const std::string& textureName() const { return textureName_; }
  // Shows the sprite at `path`; drops a writable copy made from an earlier picture.
  void SetTexture(const std::string& path);
  Rect uvRect() const { return uvRect_; }
  void SetUvRect(Rect uv) { uvRect_ = uv; }

  // The writable copy, made on first call from the current picture (or blank at `blankSize`
  // filled with `fill` when there is none or it cannot be read).
  WritableTexture& MakeWritable(Vec2 blankSize = {64, 64}, Color fill = {0, 0, 0, 0});
  WritableTexture* writable() { return writable_.get(); }
  // The texture pixel under a canvas point; false when the point is outside the picture.
  bool CanvasToPixel(Vec2 canvasPoint, int& x, int& y) const;

  void Draw(DrawContext& context, const Affine& localToWorld) override;
  void Deserialize(FieldReader& reader) override;

 protected:
  void Awake() override;

 private:
  std::string textureName_;
  std::shared_ptr<Sprite> sprite_;
  Rect uvRect_{0, 0, 1, 1};
  bool writableOnAwake_ = false;
  Vec2 writableSize_{64, 64};
  Colorf writableFill_ = Colorf::Clear();
  std::unique_ptr<WritableTexture> writable_;
};

}  // namespace engine
