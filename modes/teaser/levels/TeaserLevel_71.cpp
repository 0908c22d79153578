/*
 * The door button sets isFridgeOpen and swaps the two door nodes; from then on Update tests the
 * elephant's position each frame, and the first one inside the box ends the level.
 */
#include "modes/teaser/levels/TeaserLevel_71.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_71::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("elephant", elephant);
  reader.ReadRef("fridgeClose", fridgeClose);
  reader.ReadRef("fridgeOpen", fridgeOpen);
}

void TeaserLevel_71::OnCreate() {
  if (fridgeOpen) fridgeOpen->SetActive(false);
  if (fridgeClose) {
    listeners.OnClick(fridgeClose, [this] {
      isFridgeOpen = true;
      ShowOpen(true);
    });
  }
}

void TeaserLevel_71::ShowOpen(bool open) {
  if (fridgeClose) fridgeClose->node()->SetActive(!open);
  if (fridgeOpen) fridgeOpen->SetActive(open);
}

void TeaserLevel_71::Update() {
  // Without the flag, an elephant dragged over the closed fridge would count.
  if (status != TeaserStatus::READY || !isFridgeOpen || !elephant) return;
  // The box includes its edges: (80, 0) is inside, (79, 0) is not.
  if (!Inside(elephant->GetPos())) return;
  elephant->rt()->SetActive(false);
  elephant->SetIsEnableDrag(false);
  ChooseRight({140, 0});
  ShowOpen(false);
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(71)
