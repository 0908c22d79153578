/*
 * Shows a single kind of reward in one slot, or hides the slot when there is none.
 */
#include "hub/sign/SignRewardItem.h"

#include <string>

#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"

namespace pellumo {

void SignRewardItem::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("icon", icon_);
  reader.ReadRef("numText", numText_);
}

void SignRewardItem::SetData(int coinNum, int propNum) {
  if (coinNum == 0 && propNum == 0) {
    node()->SetActive(false);
    return;
  }
  // Undoes an earlier hide when the slot is used again.
  node()->SetActive(true);
  // Coins win when both are given: (50, 3) shows "x50" and drops the 3.
  const bool coins = coinNum != 0;
  if (numText_) numText_->SetText("x" + std::to_string(coins ? coinNum : propNum));
  if (icon_) {
    icon_->SetSprite(std::string(coins ? "Texture/signCoinIcon" : "Texture/signLightIcon"));
    icon_->SetNativeSize();
  }
}

}  // namespace pellumo
