/*
 * Turns a long press on the nose into a win by counting frames. The listener callbacks set and
 * clear isDown, Update counts initColor down and tints the head while it is set, and Whiten
 * restores both count and tint.
 */
#include "modes/teaser/levels/TeaserLevel_39.h"

#include "core/util/CommonUtil.h"
#include "core/widgets/UIEventListener.h"
#include "engine/render/Image.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_39::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("noseBtn", noseBtn);
  reader.ReadRef("pigHead", pigHead);
}

void TeaserLevel_39::OnCreate() {
  if (!noseBtn) return;
  auto* listener = noseBtn->GetOrAddComponent<UIEventListener>();
  listeners.Connect(listener->OnMouseDown, [this](engine::Node*) {
    if (status == TeaserStatus::READY) isDown = true;
  });
  listeners.Connect(listener->OnMouseUp, [this](engine::Node*) {
    // After a completed hold Update has already cleared isDown, so the release that follows does
    // nothing.
    if (status != TeaserStatus::READY || !isDown) return;
    isDown = false;
    Whiten();
  });
}

void TeaserLevel_39::Whiten() {
  initColor = 255;
  if (pigHead) pigHead->SetColor({1, 1, 1, 1});
}

void TeaserLevel_39::Update() {
  if (!isDown || !pigHead) return;
  // The first held frame gives 254/255, about 0.996, for green and blue.
  --initColor;
  const float gb = static_cast<float>(initColor) / 255.0f;
  pigHead->SetColor({1, gb, gb, 1});
  if (initColor > kBlushed) return;
  isDown = false;
  // The tint has to go before the new picture is shown, or it would colour that picture too.
  Whiten();
  pigHead->SetSprite(CommonUtil::LoadTeaserImage("lvl_39_pic_0"));
  ChooseRight(LevelPosition(pigHead->node()));
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(39)
