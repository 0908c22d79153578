/*
 * Connects the level's shake block to a change of picture; without the block, OnCreate leaves the
 * level with no reaction to shaking.
 */
#include "modes/teaser/levels/TeaserLevel_46.h"

#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/blocks/TeaserShake.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_46::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("chara", chara);
}

void TeaserLevel_46::OnCreate() {
  auto* shake = node()->GetComponent<TeaserShake>();
  if (!shake) return;
  listeners.Connect(shake->onShake, [this] {
    // The picture is loaded only when the shake is reported, and a missing `chara` is skipped.
    if (chara) chara->SetSprite(CommonUtil::LoadTeaserImage("lvl_46_pic_2"));
  });
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(46)
