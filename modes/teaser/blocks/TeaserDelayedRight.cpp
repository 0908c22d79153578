/*
 * Turns a right report into a ChooseRight that follows after a delay.
 */
#include "modes/teaser/blocks/TeaserDelayedRight.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

void TeaserDelayedRight::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("maskGO", maskGO);
  reader.Read("delay", delay);
}

void TeaserDelayedRight::Trigger(engine::Vec2 at, engine::Node* move, engine::Vec2 to) {
  BaseTeaserTopic* level = topic();
  // started_ is never cleared, so a repeated trigger cannot queue a second judgement.
  if (!level || started_ || level->status != TeaserStatus::READY) return;
  started_ = true;
  if (maskGO) {
    maskGO->SetActive(true);
    // Later siblings draw on top, so the mask covers the others.
    maskGO->SetAsLastSibling();
  }
  if (move) {
    engine::tween::KillAll(move);
    engine::tween::Move(move, to, 0.5f);
  }
  // The callback captures the level, not this block.
  level->Delay(delay, [level, at] { level->ChooseRight(at); });
}

}  // namespace pellumo
