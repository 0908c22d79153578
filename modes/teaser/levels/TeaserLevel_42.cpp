/*
 * Swaps the ball's picture when the number entry block fires onRight; the typed number isn't
 * judged in this class.
 */
#include "modes/teaser/levels/TeaserLevel_42.h"

#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/blocks/TeaserEntry.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_42::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("circle", circle);
}

void TeaserLevel_42::OnCreate() {
  auto* entry = node()->GetComponent<TeaserNumberEntry>();
  if (!entry) return;
  // `circle` is tested when the event fires, so a template without that image still connects and
  // simply shows no change.
  listeners.Connect(entry->onRight, [this] {
    if (circle) circle->SetSprite(CommonUtil::LoadTeaserImage("lvl_42_pic_1"));
  });
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(42)
