/*
 * Turns pointer callbacks into signals and times how long the pointer stays down, with Update
 * adding up frame time between down and up.
 */
#include "core/widgets/UIEventListener.h"

#include "engine/runtime/Engine.h"

namespace pellumo {

void UIEventListener::OnPointerClick(const engine::PointerEventData&) { OnClick.Invoke(node()); }

void UIEventListener::OnPointerDown(const engine::PointerEventData&) {
  isMouseDown = true;
  OnMouseDown.Invoke(node());
}

void UIEventListener::OnPointerUp(const engine::PointerEventData&) {
  isMouseDown = false;
  deltaTime = 0;
  OnMouseUp.Invoke(node());
}

void UIEventListener::Update() {
  if (isMouseDown) deltaTime += engine::Engine::Get().time().deltaTime;
  const bool isPress = isMouseDown && deltaTime > kPressSeconds;
  // Comes last, since a subscriber may destroy this object.
  OnPress.Invoke(node(), isPress);
}

}  // namespace pellumo
