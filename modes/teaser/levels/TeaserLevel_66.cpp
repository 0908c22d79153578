#include "modes/teaser/levels/TeaserLevel_66.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_66::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("havuc", havuc);
  reader.ReadRef("olives", olives);
  reader.ReadRef("turp", turp);
}

void TeaserLevel_66::Watch(TeaserDragUI* piece, const Place& place, bool& complete) {
  if (complete || !piece || !place.Inside(piece->GetPos())) return;
  complete = true;
  piece->SetIsEnableDrag(false);
  engine::tween::KillAll(piece->rt());
  piece->rt()->SetLocalPosition(place.pos);
  // The faint outline that showed where it goes ("<piece>Place") has done its job.
  if (engine::Node* parent = piece->rt()->parent())
    if (engine::Node* outline = parent->Find(piece->rt()->name() + "Place")) outline->SetActive(false);
}

void TeaserLevel_66::Update() {
  if (status != TeaserStatus::READY) return;
  Watch(havuc, kHavuc, havucComplete);
  Watch(olives, kOlives, olivesComplete);
  Watch(turp, kTurp, turpComplete);
  if (havucComplete && olivesComplete && turpComplete && !solved()) ChooseRight({});
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(66)
