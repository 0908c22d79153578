/*
 * Holds an on/off state that a click flips while the control is interactable, and passes each
 * change through ShowState before onValueChanged runs.
 */
#include "engine/widgets/Toggle.h"

#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowState();
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::Deserialize(FieldReader& reader) {
  Selectable::Deserialize(reader);
  reader.Read("isOn", isOn_);
  reader.ReadRef("checkmark", checkmark_);
  reader.Read("onSprite", onSprite_);
  reader.Read("offSprite", offSprite_);
}

void Toggle::Awake() {
  // Must come first: it sets the target graphic whose sprite ShowState swaps.
  Selectable::Awake();
  ShowState();
}

void Toggle::ShowState() {
  if (checkmark_) checkmark_->SetActive(isOn_);
  const std::string& sprite = isOn_ ? onSprite_ : offSprite_;
  // An empty path leaves the current sprite in place.
  if (auto* image = dynamic_cast<Image*>(targetGraphic()); image && !sprite.empty()) image->SetSprite(sprite);
}

}  // namespace engine
