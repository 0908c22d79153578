/*
 * Collects reports from the watched-position blocks and reports the level right once all three
 * pieces have been placed, in whatever order.
 */
#include "modes/teaser/levels/TeaserLevel_66.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/blocks/TeaserWatchedPosition.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_66::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("havuc", havuc);
  reader.ReadRef("olives", olives);
  reader.ReadRef("turp", turp);
}

void TeaserLevel_66::OnCreate() {
  // Goes through all components because the node carries several blocks of this type, and each
  // must be connected.
  for (const auto& component : node()->components()) {
    if (auto* watched = dynamic_cast<TeaserWatchedPosition*>(component.get())) {
      listeners.Connect(watched->onEnter, [this](TeaserDragUI* piece) { Placed(piece); });
    }
  }
}

void TeaserLevel_66::Placed(TeaserDragUI* piece) {
  if (piece == havuc) havucComplete = true;
  if (piece == olives) olivesComplete = true;
  if (piece == turp) turpComplete = true;
  // The flags are never cleared, so a repeated report of one piece changes nothing, and solved()
  // keeps the level from being reported right again.
  if (havucComplete && olivesComplete && turpComplete && !solved()) ChooseRight({0, 0});
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(66)
