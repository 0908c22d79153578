#pragma once

#include "engine/scene/Component.h"

namespace engine {

// What a child tells the layout group above it: the size it would like (a negative value: no
// wish, the group uses the child's current size, or a text's preferred size), how much of the
// spare room it takes (flexible weights), or that it is left out of the layout altogether.
//
// Template fields: preferredWidth, preferredHeight (-1), flexibleWidth, flexibleHeight (0),
// ignoreLayout (false).
class LayoutElement : public Component {
 public:
  float preferredWidth = -1;
  float preferredHeight = -1;
  float flexibleWidth = 0;
  float flexibleHeight = 0;
  bool ignoreLayout = false;

  void Deserialize(FieldReader& reader) override;
};

}  // namespace engine
