#pragma once

#include <string>

#include "engine/base/Signal.h"
#include "engine/widgets/Selectable.h"

namespace engine {

class Node;

// An on/off switch flipped by a click. Shows its state by activating the `checkmark` node while
// on, and/or by swapping the target graphic's sprite (when it is an Image) between `onSprite`
// and `offSprite`.
//
// Template fields: those of Selectable, isOn (false), checkmark (node path), onSprite, offSprite
// (sprite paths such as "Texture/leftFloatToggleBtnOn").
class Toggle : public Selectable, public PointerClickHandler {
 public:
  bool isOn() const { return isOn_; }
  // Changes the state and, when it changed, tells onValueChanged.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  // Runs with the new state after every change made by a click or SetIsOn.
  Signal<bool> onValueChanged;

  void OnPointerClick(const PointerEventData& event) override;
  void Deserialize(FieldReader& reader) override;

 protected:
  void Awake() override;

 private:
  void ShowState();

  bool isOn_ = false;
  Node* checkmark_ = nullptr;
  std::string onSprite_, offSprite_;
};

}  // namespace engine
