#include "engine/render/Graphic.h"

#include "engine/template/FieldReader.h"

namespace engine {

void Graphic::Deserialize(FieldReader& reader) {
  reader.Read("color", color_);
  reader.Read("raycastTarget", raycastTarget_);
  reader.Read("gray", gray_);
}

Colorf Graphic::EffectiveColor() const {
  if (!gray_) return color_;
  float l = 0.299f * color_.r + 0.587f * color_.g + 0.114f * color_.b;
  return {l, l, l, color_.a};
}

}  // namespace engine
