/*
 * Sorts three pieces into two boxes by distance. A choose-result event serves just as a signal
 * that something was dropped: OnChooseAnswer runs Check on each unfinished piece, stores the
 * outcome in its done flag, and schedules the win when the three flags are set.
 */
#include "modes/teaser/levels/TeaserLevel_35.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_35::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("red", red);
  reader.ReadRef("blue", blue);
  reader.ReadRef("yellow", yellow);
  reader.ReadRef("redBorder", redBorder);
  reader.ReadRef("blueBorder", blueBorder);
}

void TeaserLevel_35::OnCreate() {
  if (red) redDrag = red->GetComponent<TeaserDragUI>();
  if (blue) blueDrag = blue->GetComponent<TeaserDragUI>();
  if (yellow) yellowDrag = yellow->GetComponent<TeaserDragUI>();
}

bool TeaserLevel_35::Check(engine::Node* piece, TeaserDragUI* drag, engine::Node* border, engine::Node* wrongBorder) {
  if (!piece || !drag || !border) return false;
  const engine::Vec2 at = piece->anchoredPosition();
  // The piece's own box is tried first, so a piece within 100 of both boxes is accepted.
  if (engine::Vec2::Distance(at, border->anchoredPosition()) < kNear) {
    engine::tween::KillAll(piece);
    engine::tween::Move(piece, border->anchoredPosition() + engine::Vec2{1, 1}, 0.5f);
    // A finished piece must stay put, since its done flag keeps it from being checked again.
    drag->SetIsEnableDrag(false);
    return true;
  }
  if (wrongBorder && engine::Vec2::Distance(at, wrongBorder->anchoredPosition()) < kNear) {
    ChooseWrong(at);
    engine::tween::KillAll(piece);
    engine::tween::Move(piece, drag->initPos, 0.5f);
  }
  // Reached after a wrong box and also after a drop near neither box, which brings no judgement
  // and leaves the piece where it is.
  return false;
}

void TeaserLevel_35::OnChooseAnswer(const BaseEvent&) {
  if (judged_ || status != TeaserStatus::READY) return;
  if (!redDone) redDone = Check(red, redDrag, redBorder, blueBorder);
  if (!blueDone) blueDone = Check(blue, blueDrag, blueBorder, redBorder);
  // Yellow is warm: it shares the red box.
  if (!yellowDone) yellowDone = Check(yellow, yellowDrag, redBorder, blueBorder);
  if (redDone && blueDone && yellowDone) {
    // Set before the delay starts, so that another drop during the half second cannot schedule a
    // second win.
    judged_ = true;
    Delay(0.5f, [this] { ChooseRight({0, 0}); });
  }
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(35)
