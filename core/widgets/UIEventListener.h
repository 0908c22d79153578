#pragma once

#include "engine/base/Signal.h"
#include "engine/input/PointerHandlers.h"
#include "engine/scene/Component.h"

namespace engine {
class Node;
}

namespace pellumo {

// A pointer listener for any object of a template: tells its subscribers about clicks, the
// pointer going down and up, and, every frame, whether the object is being long-pressed. The
// object needs a graphic that takes the pointer (an Image with raycastTarget on).
//
// Each signal passes the listener's own object. OnPress runs every frame the object is active,
// pressed or not; isPress turns true once the pointer has been down for more than 0.2 s of game
// time, and false again when it goes up. Subscribers may destroy the object from a callback.
//
// Template fields: none.
class UIEventListener : public engine::Component,
                        public engine::PointerClickHandler,
                        public engine::PointerDownHandler,
                        public engine::PointerUpHandler {
 public:
  // Held longer than this many seconds counts as a long press.
  static constexpr float kPressSeconds = 0.2f;

  engine::Signal<engine::Node*> OnClick;
  engine::Signal<engine::Node*> OnMouseDown;
  engine::Signal<engine::Node*> OnMouseUp;
  engine::Signal<engine::Node*, bool> OnPress;

  // Seconds of game time the pointer has been down (0 while it is up).
  float deltaTime = 0;
  bool isMouseDown = false;

  void OnPointerClick(const engine::PointerEventData& event) override;
  void OnPointerDown(const engine::PointerEventData& event) override;
  void OnPointerUp(const engine::PointerEventData& event) override;

 protected:
  void Update() override;
};

}  // namespace pellumo
