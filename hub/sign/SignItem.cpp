/*
 * Shows one day's sign-in record on a card. Deserialize binds the parts named in the template, and
 * SetData writes the record to them, testing each for null so a card lacking a part still shows
 * the rest.
 */
#include "hub/sign/SignItem.h"

#include <string>

#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "hub/sign/SignStatus.h"
#include "protocol/wire/SignRecords.h"

namespace pellumo {

void SignItem::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("dayText", dayText_);
  reader.ReadRef("numText", numText_);
  reader.ReadRef("icon", icon_);
  reader.ReadRef("todayMark", todayMark_);
  reader.ReadRef("signedMark", signedMark_);
}

void SignItem::SetData(const wire::SignData& data) {
  if (dayText_) dayText_->SetText("Day " + std::to_string(data.day));
  std::string amount = "x";
  const char* picture = "Texture/signCoinIcon";
  // Clears the "x" as well, so the number text is empty when both kinds are given.
  if (data.reward > 0 && data.prop > 0) {
    amount.clear();
    picture = "Texture/signGiftIcon";
  } else if (data.reward > 0 && data.prop == 0) {
    amount += std::to_string(data.reward);
  } else if (data.reward == 0 && data.prop > 0) {
    amount += std::to_string(data.prop);
    picture = "Texture/signLightIcon";
  }
  if (numText_) numText_->SetText(amount);
  if (icon_) {
    icon_->SetSprite(std::string(picture));
    icon_->SetNativeSize();
  }
  // Status arrives as a plain int, hence the casts; status 0 leaves both marks off.
  if (todayMark_) todayMark_->SetActive(data.status == static_cast<int>(SignStatus::CAN_SIGN));
  if (signedMark_) signedMark_->SetActive(data.status == static_cast<int>(SignStatus::SIGNED));
}

}  // namespace pellumo
