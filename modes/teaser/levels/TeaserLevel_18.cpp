/*
 * Records taps by node name and judges the sequence when the node named "5" is tapped. OnCreate
 * routes the clicks to OnTap, which appends to containsList and compares the text from Order with
 * the two accepted orders.
 */
#include "modes/teaser/levels/TeaserLevel_18.h"

#include "core/widgets/UIEventListener.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_18::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRefs("listeners", listenerNodes);
}

void TeaserLevel_18::OnCreate() {
  containsList.clear();
  for (engine::Node* n : listenerNodes) {
    auto* listener = n->GetOrAddComponent<UIEventListener>();
    listeners.Connect(listener->OnClick, [this](engine::Node* tapped) { OnTap(tapped); });
  }
}

std::string TeaserLevel_18::Order() const {
  std::string joined;
  for (size_t i = 0; i < containsList.size(); ++i) joined += (i ? "," : "") + containsList[i];
  return joined;
}

void TeaserLevel_18::OnTap(engine::Node* tapped) {
  if (status != TeaserStatus::READY) return;
  // Repeated taps are kept too: 1, 1, 2, 3, 4, 5 joins to "1,1,2,3,4,5" and is wrong.
  containsList.push_back(tapped->name());
  if (tapped->name() != "5") return;
  const std::string order = Order();
  if (order == "1,2,3,4,5" || order == "2,1,3,4,5") {
    ChooseRight({0, 0});
  } else {
    // Otherwise the next try would be appended to this one and could not match.
    containsList.clear();
    ChooseWrong({0, 0});
  }
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(18)
