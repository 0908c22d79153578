/*
 * Answers a shake by passing the three sleepers one after another to a shared helper, which
 * changes the picture and hides the sleep sign.
 */
#include "modes/teaser/levels/TeaserLevel_48.h"

#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/blocks/TeaserShake.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_48::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("chick", chick);
  reader.ReadRef("rabbit", rabbit);
  reader.ReadRef("huli", huli);
}

void TeaserLevel_48::Wake(engine::Image* sleeper, const char* awake) {
  // A sleeper missing from the template is skipped here, so the other two still wake.
  if (!sleeper) return;
  sleeper->SetSprite(CommonUtil::LoadTeaserImage(awake));
  // The sign is looked up by name under the sleeper's own node, and a sleeper without one only
  // changes its picture.
  if (engine::Node* zzz = sleeper->node()->Find("zzz")) zzz->SetActive(false);
}

void TeaserLevel_48::OnCreate() {
  auto* shake = node()->GetComponent<TeaserShake>();
  if (!shake) return;
  listeners.Connect(shake->onShake, [this] {
    Wake(chick, "lvl_48_pic_3");
    Wake(rabbit, "lvl_48_pic_4");
    Wake(huli, "lvl_48_pic_5");
  });
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(48)
