/*
 * Update rewrites the arrow's position each READY frame, keeping the dragged x and pinning y to
 * the start, until x reaches kDrawn.
 */
#include "modes/teaser/levels/TeaserLevel_75.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_75::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("arrow", arrow);
}

void TeaserLevel_75::OnFirstFrame() {
  if (arrow) arrowInitPos = arrow->GetPos();
}

void TeaserLevel_75::Update() {
  if (status != TeaserStatus::READY || !arrow) return;
  float x = arrow->GetPos().x;
  if (x >= kPushLimit) {
    // An arrow pushed to 215 returns to its starting x, not to the limit.
    x = arrowInitPos.x;
  } else if (x <= kDrawn) {
    // Dragging ends first, so that it cannot compete with the flight tween.
    arrow->SetIsEnableDrag(false);
    arrow->rt()->SetLocalPosition({x, arrowInitPos.y});
    ChooseRight({0, 0});
    // Loosed: it flies into the target.
    engine::tween::LocalMoveX(arrow->rt(), kTargetX, kFlightSeconds).SetEase(engine::Ease::kLinear);
    return;
  }
  arrow->rt()->SetLocalPosition({x, arrowInitPos.y});
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(75)
