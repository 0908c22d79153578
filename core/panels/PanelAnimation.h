#pragma once

#include <functional>

namespace engine {
class Node;
}

namespace pellumo {

// The dialog pop: in, the body grows from 0.2 to full size in 0.2 s; out, it shrinks to nothing
// in 0.1 s and then `done` runs. Both linear, on game time.
class PanelAnimation {
 public:
  static void PopIn(engine::Node* body);
  static void PopOut(engine::Node* body, std::function<void()> done);
  // A toast's rise: its local y goes up by `height` over `seconds` (easing out), then `done`.
  static void Rise(engine::Node* toast, float height, float seconds, std::function<void()> done);
};

}  // namespace pellumo
