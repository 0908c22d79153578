/*
 * Plays a one-second stretch on a tap and reports the level right from its end. The head's move
 * carries the completion step, while the turns and the neck's growth only accompany it.
 * `stretching_` is never cleared, so the stretch starts at most once.
 */
#include "modes/teaser/levels/TeaserLevel_61.h"

#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_61::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("boySad", boySad);
  reader.ReadRef("boyHappy", boyHappy);
  reader.ReadRef("longNeck", longNeck);
}

void TeaserLevel_61::OnCreate() {
  if (boyHappy) boyHappy->SetActive(false);
  if (teaserTitle) teaserTitle->SetText(kTitle);
  if (boySad) listeners.OnClick(boySad, [this] { Stretch(); });
}

void TeaserLevel_61::Stretch() {
  // The status stays READY while the head is moving, so the flag is what keeps a second tap from
  // starting the tweens again.
  if (stretching_ || status != TeaserStatus::READY || !boySad) return;
  stretching_ = true;
  engine::Node* boy = boySad->node();
  engine::tween::Rotate(boy, kHeadTurn, kStretchSeconds);
  engine::tween::LocalMove(boy, targetPos, kStretchSeconds).OnComplete([this, boy] {
    boy->SetActive(false);
    if (boyHappy) boyHappy->SetActive(true);
    ChooseRight({0, 0});
  });
  // The neck is optional: it uses the same duration as the head, and without it the level still
  // ends.
  if (longNeck) {
    engine::tween::Rotate(longNeck, kNeckTurn, kStretchSeconds);
    engine::tween::Size(longNeck, neckSize, kStretchSeconds);
  }
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(61)
