/*
 * Judges a tap by the heights of two nodes at that moment. OnCreate connects the clicks of the
 * listed nodes to OnTap, which measures the first of them against the title and answers at the
 * tapped node.
 */
#include "modes/teaser/levels/TeaserLevel_20.h"

#include "core/widgets/UIEventListener.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_20::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRefs("listeners", listenerNodes);
  reader.ReadRef("titleRT", titleRT);
  reader.ReadRef("maskGO", maskGO);
}

void TeaserLevel_20::OnCreate() {
  for (engine::Node* n : listenerNodes) {
    auto* listener = n->GetOrAddComponent<UIEventListener>();
    listeners.Connect(listener->OnClick, [this](engine::Node* tapped) { OnTap(tapped); });
  }
}

void TeaserLevel_20::OnTap(engine::Node* tapped) {
  // The empty check also protects front() below, which needs at least one element.
  if (status != TeaserStatus::READY || listenerNodes.empty()) return;
  engine::Node* butterfly = listenerNodes.front();
  // Heights compared in the level's own space (y up), which is the world's up to a scale.
  const bool above = titleRT && LevelPosition(butterfly).y >= LevelPosition(titleRT).y;
  // The height comes from the first listed node but the name from the tapped one, so the template
  // must put the node named "butterfly" first. Without a titleRT `above` is false and the tap is
  // wrong.
  if (tapped->name() == "butterfly" && above) {
    if (maskGO) {
      maskGO->SetActive(true);
      maskGO->SetAsLastSibling();
    }
    ChooseRight(LevelPosition(tapped));
  } else {
    ChooseWrong(LevelPosition(tapped));
  }
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(20)
