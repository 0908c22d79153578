/*
 * Loads the shared look of drawing components and combines colour with state tint, replacing r, g
 * and b by their weighted luminance when gray is on.
 */
#include "engine/render/Graphic.h"

#include "engine/scene/FieldReader.h"

namespace engine {

void Graphic::Deserialize(FieldReader& reader) {
  reader.Read("color", color_);
  reader.Read("raycastTarget", raycastTarget_);
  reader.Read("gray", gray_);
}

Colorf Graphic::EffectiveColor() const {
  Colorf c = color_ * stateTint_;
  if (!gray_) return c;
  float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  return {l, l, l, c.a};
}

}  // namespace engine
