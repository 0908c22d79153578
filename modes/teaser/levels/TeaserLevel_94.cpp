/*
 * Ends the level on the first click on the cat's button, after freezing the cushion and bringing
 * the cat to the front.
 */
#include "modes/teaser/levels/TeaserLevel_94.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_94::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("dragUI", dragUI);
  reader.ReadRef("rightCat", rightCat);
}

void TeaserLevel_94::OnCreate() {
  listeners.OnClick(rightCat, [this] {
    if (found_ || status != TeaserStatus::READY) return;
    found_ = true;
    if (dragUI) dragUI->SetIsEnableDrag(false);
    engine::Node* cat = rightCat->node();
    // The move under the level node must come before localPosition() is read, so that the mark's
    // position is relative to the level.
    cat->SetParent(node(), true);
    ChooseRight(cat->localPosition());
  });
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(94)
