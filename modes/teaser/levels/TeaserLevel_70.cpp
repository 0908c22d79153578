/*
 * Polls the clouds every frame while the level is READY and reports right as soon as Covers is
 * false for each. A cloud's place in cloudImgs selects its box, so the order in the template
 * matters.
 */
#include "modes/teaser/levels/TeaserLevel_70.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_70::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRefs("cloudImgs", cloudNodes_);
}

void TeaserLevel_70::OnCreate() {
  cloudImgs.clear();
  for (engine::Node* n : cloudNodes_)
    if (auto* cloud = n->GetComponent<TeaserDragUI>()) cloudImgs.push_back(cloud);
  cloundCount = static_cast<int>(cloudImgs.size());
}

bool TeaserLevel_70::Covers(int index, engine::Vec2 p) {
  switch (index) {
    case 0:
      return -110 < p.x && p.x <= 90 && 225 < p.y && p.y < 365;
    case 1:
      return -110 < p.x && p.x <= 100 && 230 < p.y && p.y < 355;
    case 2:
      // The second band ignores x: the cloud at (400, 300) still covers, while at (400, 340) it
      // does not.
      return (-130 < p.x && p.x <= 130 && 200 < p.y && p.y < 380) || (280 < p.y && p.y < 330);
    default:
      return false;
  }
}

void TeaserLevel_70::Update() {
  // With no clouds the loop below would find nothing covering and win at once.
  if (status != TeaserStatus::READY || cloudImgs.empty()) return;
  for (int i = 0; i < cloundCount; ++i)
    if (Covers(i, cloudImgs[i]->GetPos())) return;
  for (TeaserDragUI* cloud : cloudImgs) cloud->SetIsEnableDrag(false);
  ChooseRight(kSun);
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(70)
