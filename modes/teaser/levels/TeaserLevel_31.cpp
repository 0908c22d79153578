/*
 * Switches the stone's picture and the ant's visibility as the zoom factor changes. OnCreate
 * connects the TeaserPinchZoom block to OnZoom; no answer is judged here.
 */
#include "modes/teaser/levels/TeaserLevel_31.h"

#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/blocks/TeaserPinchZoom.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_31::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("stone", stone);
  reader.ReadRef("ant", ant);
}

void TeaserLevel_31::OnCreate() {
  if (auto* zoom = node()->GetComponent<TeaserPinchZoom>()) listeners.Connect(zoom->onZoom, [this](float f) { OnZoom(f); });
}

void TeaserLevel_31::OnZoom(float factor) {
  // Strictly below: 0.25 is small, while exactly 0.3 still shows the ant. Both states are set on
  // each report, so zooming back restores the view.
  const bool small = factor < kSmallFactor;
  if (ant) ant->SetActive(!small);
  if (stone) stone->SetSprite(CommonUtil::LoadTeaserImage(small ? "lvl_31_pic_3" : "lvl_31_pic_1"));
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(31)
