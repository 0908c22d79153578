/*
 * Listens to the pinch zoom block and changes the scene once the reported factor reaches the
 * block's own maximum.
 */
#include "modes/teaser/levels/TeaserLevel_43.h"

#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/blocks/TeaserPinchZoom.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_43::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("target", target);
  reader.ReadRef("monster1", monster1);
  reader.ReadRef("monster2", monster2);
}

void TeaserLevel_43::OnCreate() {
  auto* zoom = node()->GetComponent<TeaserPinchZoom>();
  if (!zoom) return;
  listeners.Connect(zoom->onZoom, [this, zoom](float factor) {
    // The limit is read from the block at each report, not copied here. With a maximum of 2, a
    // factor of 1.9 changes nothing and 2 goes on.
    if (factor < zoom->max) return;
    if (monster1) monster1->SetActive(false);
    if (monster2) monster2->SetActive(false);
    if (target) target->SetSprite(CommonUtil::LoadTeaserImage("lvl_43_pic_3"));
  });
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(43)
