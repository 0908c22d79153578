/*
 * Counts clicks on the dog's button and, once there are enough, changes the picture and reports
 * right. The count is kept in clickDogCount, which is not set back here.
 */
#include "modes/teaser/levels/TeaserLevel_30.h"

#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_30::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("dogBtn", dogBtn);
  reader.ReadRef("dog", dog);
}

void TeaserLevel_30::OnCreate() {
  if (dogBtn) listeners.Connect(dogBtn->onClick, [this] { OnDog(); });
}

void TeaserLevel_30::OnDog() {
  ++clickDogCount;
  // With no `dog` image the taps still count, but the level cannot be won by them.
  if (clickDogCount < kTapsToWake || !dog) return;
  dog->SetSprite(CommonUtil::LoadTeaserImage("lvl_30_pic_6"));
  // Must follow SetSprite, because the size is taken from the sprite now shown.
  dog->SetNativeSize();
  if (engine::Node* zzz = dog->node()->Find("zzz")) zzz->SetActive(false);
  ChooseRight(LevelPosition(dog->node()));
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(30)
