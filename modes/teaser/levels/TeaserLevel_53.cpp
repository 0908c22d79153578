/*
 * Wires two independent inputs: a shake changes the baby's picture, and a tap on the baby reports
 * a wrong try.
 */
#include "modes/teaser/levels/TeaserLevel_53.h"

#include "core/util/CommonUtil.h"
#include "core/widgets/UIEventListener.h"
#include "engine/render/Image.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/blocks/TeaserShake.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_53::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("child", child);
}

void TeaserLevel_53::OnCreate() {
  // This is a nested test, not an early return, so the tap below is connected even when the level
  // has no shake block.
  if (auto* shake = node()->GetComponent<TeaserShake>()) {
    listeners.Connect(shake->onShake, [this] {
      if (child) child->SetSprite(CommonUtil::LoadTeaserImage("lvl_53_pic_3"));
    });
  }
  // Poking the baby only wakes it more: the level's one wrong try.
  if (child) {
    // Reuses a listener already on the baby's node or adds one, so the template needn't provide
    // it.
    auto* poke = child->node()->GetOrAddComponent<UIEventListener>();
    listeners.Connect(poke->OnClick, [this](engine::Node* baby) { ChooseWrong(LevelPosition(baby)); });
  }
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(53)
