#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class DrawContext;

// Base of every component that draws: a tint colour, whether the pointer can hit it, and the
// grey look used for disabled controls.
class Graphic : public Component {
 public:
  Colorf color() const { return color_; }
  void SetColor(Colorf color) { color_ = color; }
  float alpha() const { return color_.a; }
  void SetAlpha(float a) { color_.a = a; }
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }
  bool gray() const { return gray_; }
  void SetGray(bool gray) { gray_ = gray; }
  // A multiplier on top of color(), owned by the control that uses this graphic for its looks
  // (a button's pressed and disabled tints), so the control and game code setting the colour
  // do not overwrite each other. White by default.
  Colorf stateTint() const { return stateTint_; }
  void SetStateTint(Colorf tint) { stateTint_ = tint; }

  // Draws the graphic over the node's rectangle. `localToWorld` is the node's transform.
  virtual void Draw(DrawContext& context, const Affine& localToWorld) = 0;
  // Whether a pointer at `localPoint` (in the node's rectangle space) hits this graphic, once it
  // lies inside the rectangle. Every point does, unless the graphic narrows it (an Image's
  // alpha hit test).
  virtual bool HitsAt(Vec2 localPoint) const {
    (void)localPoint;
    return true;
  }

  void Deserialize(FieldReader& reader) override;

 protected:
  // The tint as drawn: colour times state tint, grey when the grey look is on.
  Colorf EffectiveColor() const;

 private:
  Colorf color_ = Colorf::White();
  Colorf stateTint_ = Colorf::White();
  bool raycastTarget_ = true;
  bool gray_ = false;
};

}  // namespace engine
