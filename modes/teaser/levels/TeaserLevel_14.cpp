/*
 * Runs two countdowns in sequence: right reports use up the coins, and only then do taps on the
 * pig use up its own count, whose end swaps the picture.
 */
#include "modes/teaser/levels/TeaserLevel_14.h"

#include "core/bus/BaseEvent.h"
#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "engine/scene/FieldReader.h"
#include "engine/widgets/Button.h"
#include "modes/teaser/TeaserChooseResultEventData.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_14::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("pigBtn", pigBtn);
  reader.ReadRef("pigImg", pigImg);
}

void TeaserLevel_14::OnCreate() {
  if (pigBtn) listeners.Connect(pigBtn->onClick, [this] { OnPigTap(); });
}

void TeaserLevel_14::OnFirstFrame() {
  leftCoinCount = kCoins;
  leftClickPigCount = kPigTaps;
}

void TeaserLevel_14::OnChooseAnswer(const BaseEvent& e) {
  const auto* data = e.Get<TeaserChooseResultEventData>();
  // A right report is only counted and not passed on to ChooseRight, so a deposited coin does not
  // finish the level.
  if (data && data->isRight) --leftCoinCount;
}

void TeaserLevel_14::OnPigTap() {
  if (leftCoinCount > 0) return;  // taps before every coin is in do not count
  // Once the pig is broken the count stays at 0, and further taps do not load the picture again.
  if (leftClickPigCount <= 0) return;
  // The count goes 3, 2, 1, 0: the first two taps return here and the third goes on.
  if (--leftClickPigCount > 0) return;
  if (!pigImg) return;
  pigImg->SetSprite(CommonUtil::LoadTeaserImage("lvl_14_pic_1"));
  // Must follow SetSprite, since the native size is taken from the sprite the image holds.
  pigImg->SetNativeSize();
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(14)
