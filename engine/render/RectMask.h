#pragma once

#include "engine/scene/Component.h"

namespace engine {

// Clips the node's children (not the node's own graphics) to its rectangle. Under rotation the
// clip is the rectangle's screen-aligned bounding box. Also limits pointer hits to the rectangle.
class RectMask : public Component {};

}  // namespace engine
