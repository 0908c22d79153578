/*
 * Waits for the can to reach the opened slot, then lets the mouse out. The button sets
 * isStoveOpen, Update compares the can's position with the slot while that flag is set, and timers
 * play the rest.
 */
#include "modes/teaser/levels/TeaserLevel_90.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_90::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("openBtn", openBtn);
  reader.ReadRef("cat", cat);
  reader.ReadRef("stoveOpen", stoveOpen);
  reader.ReadRef("canWithMouse", canWithMouse);
  reader.ReadRef("mouse", mouse);
  reader.ReadRef("can", can);
}

void TeaserLevel_90::OnCreate() {
  isStoveOpen = false;
  for (engine::Node* hidden : {stoveOpen, canWithMouse, mouse})
    if (hidden) hidden->SetActive(false);
  // The button works once.
  listeners.OnClick(openBtn, [this] {
    // opened_ stays set after Update clears isStoveOpen, so a later click cannot arm the slot
    // again.
    if (opened_) return;
    opened_ = true;
    if (stoveOpen) stoveOpen->SetActive(true);
    isStoveOpen = true;
  });
}

void TeaserLevel_90::Update() {
  if (!isStoveOpen || !can || status != TeaserStatus::READY) return;
  const engine::Vec2 at = can->GetPos();
  if (at.x < kMinX || at.x > kMaxX || at.y < kMinY || at.y > kMaxY) return;
  // Cleared before the sequence starts, so that later frames do not start it again while the can's
  // position is still in the slot.
  isStoveOpen = false;
  if (canWithMouse) {
    canWithMouse->SetLocalPosition(at);
    canWithMouse->SetActive(true);
  }
  can->rt()->SetActive(false);
  Delay(0.5f, [this] {
    if (!mouse) return;
    // Moved under the level node first, so that the target (-200, 140) is in the level's own
    // coordinates.
    mouse->SetParent(node(), true);
    mouse->SetActive(true);
    engine::tween::LocalMove(mouse, {-200, 140}, 0.5f);
  });
  // The mouse's run ends at 0.5 + 0.5 = 1.0 s, which leaves 0.2 s before the mark.
  Delay(1.2f, [this] { ChooseRight({}); });
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(90)
