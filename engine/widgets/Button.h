#pragma once

#include "engine/base/Signal.h"
#include "engine/widgets/Selectable.h"

namespace engine {

// A control that reports clicks: a press and release over it with no drag in between, while
// it is interactable. Template fields: those of Selectable.
class Button : public Selectable, public PointerClickHandler {
 public:
  // Runs on every click. Callbacks may destroy the button.
  Signal<> onClick;

  void OnPointerClick(const PointerEventData& event) override;
};

}  // namespace engine
