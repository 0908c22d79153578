#pragma once

#include <memory>
#include <string>

#include "engine/render/Graphic.h"
#include "engine/platform/Texture.h"

namespace engine {

struct Bitmap;

// Draws a sprite over the node's rectangle, tinted by the graphic colour; with no sprite it
// draws a flat rectangle of that colour.
//   simple  stretches the sprite over the rectangle;
//   sliced  keeps the sprite's nine-slice borders at their size (1 pixel = 1 canvas unit);
//   filled  draws only `fillAmount` (0..1) of it: horizontally, vertically or as a clock wipe.
class Image : public Graphic {
 public:
  enum class Type { kSimple, kSliced, kFilled };
  enum class FillMethod { kHorizontal, kVertical, kRadial360 };
  // Fill origins: horizontal 0 left / 1 right; vertical 0 bottom / 1 top;
  // radial 0 bottom / 1 right / 2 top / 3 left.

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  const std::string& spriteName() const { return spriteName_; }
  void SetSprite(std::shared_ptr<Sprite> sprite);
  // Loads the sprite by resource path ("Texture/icon_coin"); a missing one leaves no sprite.
  void SetSprite(const std::string& path);
  // Sizes the node to the sprite's pixel size.
  void SetNativeSize();

  Type type() const { return type_; }
  void SetType(Type type) { type_ = type; }
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod method) { fillMethod_ = method; }
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin) { fillOrigin_ = origin; }
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool clockwise) { fillClockwise_ = clockwise; }
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool on) { preserveAspect_ = on; }
  // Pointers hit only where the picture's opacity is at least this (0..1); 0 (the default) takes
  // the whole rectangle. The picture is read back from its file on the first test and mapped as
  // if stretched over the drawn rectangle (nine-slice borders are not taken into account).
  float alphaHitTestMinimumThreshold() const { return alphaHitThreshold_; }
  void SetAlphaHitTestMinimumThreshold(float threshold) { alphaHitThreshold_ = threshold; }
  bool HitsAt(Vec2 localPoint) const override;

  void Draw(DrawContext& context, const Affine& localToWorld) override;
  void Deserialize(FieldReader& reader) override;

 protected:
  void Awake() override;

 private:
  Rect DrawRect(const Rect& rect) const;
  void DrawSliced(DrawContext& context, const Affine& m, const Texture* texture, const Rect& rect, Colorf color);
  void DrawFilled(DrawContext& context, const Affine& m, const Texture* texture, const Rect& rect, Colorf color);

  std::shared_ptr<Sprite> sprite_;
  std::string spriteName_;
  Type type_ = Type::kSimple;
  FillMethod fillMethod_ = FillMethod::kHorizontal;
  float fillAmount_ = 1;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  bool preserveAspect_ = false;
  bool nativeSizeOnAwake_ = false;
  float alphaHitThreshold_ = 0;
  // The picture's pixels for the alpha hit test, and the file they came from.
  mutable std::shared_ptr<const Bitmap> hitPixels_;
  mutable std::string hitPixelsOf_;
};

}  // namespace engine
