#pragma once

#include <string_view>

#include "engine/base/Result.h"

namespace engine {
class Node;
}

namespace pellumo {

// Where the desktop host draws what a phone's host application would draw over the game: the
// full-screen ads, the rewarded-video player, the offer wall and the social-login dialog. It is a
// node "HostLayer" under Main's node, after "UICanvas", so it covers every panel, the loading cover
// and the toasts. It has two stretched children: "CardSlot" (card ads, at the bottom of the
// screen) and, above it, "FullScreen".
class HostLayer {
 public:
  // The layer of the running scene, made on first use; null without an engine.
  static engine::Node* Get();
  static engine::Node* CardSlot();
  static engine::Node* FullScreen();

  // Builds `templatePath` as the top child of `parent`. Errors name the template.
  static engine::Result<engine::Node*> Open(std::string_view templatePath, engine::Node* parent);
};

}  // namespace pellumo
