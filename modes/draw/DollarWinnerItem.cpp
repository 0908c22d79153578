/*
 * Fills a participant's row and provides the avatar loading behind it. SetInfo keeps a copy of the
 * record for info() and passes the row's own load handle to ShowDrawAvatar, so refilling a row
 * ends the download begun for its previous participant.
 */
#include "modes/draw/DollarWinnerItem.h"

#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"

namespace pellumo {

void ShowDrawAvatar(const std::string& avatar, engine::Image* image, engine::RoutineHandle& loading) {
  // Comes before the null check and the new picture: a download still running could otherwise
  // finish later and cover the new avatar.
  loading.Stop();
  if (!image) return;
  image->SetSprite(CommonUtil::LoadImage(Constant::DEFAULT_PLAYER_ICON));
  if (avatar.empty()) return;
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  if (avatar.rfind("http://", 0) == 0 || avatar.rfind("https://", 0) == 0) {
    const int size = avatar.find(Constant::CDN_ICON_URL) != std::string::npos ? 60 : 50;
    loading = CommonUtil::LoadImage(avatar, image, size, size);
    return;
  }
  // A built-in avatar by name; an unknown name keeps the default picture.
  if (auto sprite = CommonUtil::LoadImage(avatar)) image->SetSprite(sprite);
}

void DollarWinnerItem::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("avatar", avatar_);
  reader.ReadRef("nameText", nameText_);
  reader.ReadRef("amountText", amountText_);
  reader.ReadRef("timeText", timeText_);
}

void DollarWinnerItem::SetInfo(const wire::DollarWinnerInfo& info) {
  info_ = info;
  ShowDrawAvatar(info.avatar, avatar_, avatarLoad_);
  if (nameText_) nameText_->SetText(info.name);
  if (amountText_) amountText_->SetText("Bet " + std::to_string(info.use_coins) + " coins");
  if (timeText_) timeText_->SetText(info.time);
}

}  // namespace pellumo
