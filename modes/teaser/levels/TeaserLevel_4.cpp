#include "modes/teaser/levels/TeaserLevel_4.h"

#include <cmath>

#include "core/util/CommonUtil.h"
#include "core/widgets/UIEventListener.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_4::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("right_btn", right_btn);
  reader.ReadRefs("lookAlikes", lookAlikes);
}

void TeaserLevel_4::OnCreate() {
  // The grid's places: top row left, middle, right and bottom row left, middle, right, in the
  // order the draw picks them.
  vectors = {{-222.8f, 245}, {3.3f, -41.3f}, {209.9f, -41.3f}, {-222.8f, -41.3f}, {3.3f, 245}, {209.9f, 245}};
  rightRT = right_btn;
  if (!right_btn) return;  // the template's load reports the missing reference
  auto* listener = right_btn->GetOrAddComponent<UIEventListener>();
  listeners.Connect(listener->OnClick, [this](engine::Node* tapped) { ChooseRight(LevelPosition(tapped)); });
}

void TeaserLevel_4::OnFirstFrame() {
  if (!rightRT) return;
  const int index = CommonUtil::GetRandomNum(0, static_cast<int>(vectors.size()), false);
  const engine::Vec2 from = rightRT->anchoredPosition(), to = vectors[index];
  for (engine::Node* other : lookAlikes) {
    const engine::Vec2 at = other->anchoredPosition();
    if (std::abs(at.x - to.x) < 1 && std::abs(at.y - to.y) < 1) other->SetAnchoredPosition(from);
  }
  rightRT->SetAnchoredPosition(to);
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(4)
