#pragma once

#include "engine/scene/Node.h"

namespace pellumo {

// Sizes of the visible world and component look-up. The UI canvas is the game's only camera:
// it shows the whole canvas height, so its orthographic size is half the canvas height (in
// canvas units).
class SceneObjectUtil {
 public:
  // Twice the camera's orthographic size, in canvas units; 0 without a running engine.
  static float ScreenHeight();
  // ScreenHeight / screen height in pixels × screen width in pixels: the visible width in
  // canvas units at the output's aspect ratio; 0 without a running engine.
  static float ScreenWidth();

  // The node's component of type T, added when it has none.
  template <typename T>
  static T* AddMissingComponent(engine::Node* obj) {
    return obj ? obj->GetOrAddComponent<T>() : nullptr;
  }
};

}  // namespace pellumo
