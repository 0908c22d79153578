/*
 * Turns one RankItemData into a leaderboard row, for the list or for the player's own row beneath
 * it. Awake finds the medals by node name, and SetInfo sets medals, texts, avatar, badge and color
 * afresh, so a row can be reused for another player.
 */
#include "modes/battle/RankItem.h"

#include <string>
#include <vector>

#include "core/state/PlayerStateManager.h"
#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/battle/DanComponent.h"

namespace pellumo {

void RankItem::Deserialize(engine::FieldReader& reader) {
  Component::Deserialize(reader);
  reader.ReadRef("bg", bg_);
  reader.ReadRef("iconImg", iconImg_);
  reader.ReadRef("nameText", nameText_);
  reader.ReadRef("rankText", rankText_);
  reader.ReadRef("danComponent", dan_);
}

void RankItem::Awake() {
  // The medals may sit anywhere under the row.
  std::vector<engine::Image*> images;
  node()->GetComponentsInChildren(images, true);
  for (engine::Image* image : images) {
    // The names count from 1 and the array from 0: "rankImg2" goes to index 1.
    for (int k = 1; k <= 3; ++k)
      if (image->node()->name() == "rankImg" + std::to_string(k)) rankImgList_[static_cast<size_t>(k - 1)] = image->node();
  }
  for (engine::Node* medal : rankImgList_)
    if (medal) medal->SetActive(false);
}

engine::Node* RankItem::medal(int place) const {
  return place >= 1 && place <= 3 ? rankImgList_[static_cast<size_t>(place - 1)] : nullptr;
}

void RankItem::SetInfo(const wire::RankItemData& data, bool isRankList) {
  // At most one medal matches, and a rank of 0 or above 3 hides them all.
  for (int k = 1; k <= 3; ++k)
    if (engine::Node* m = medal(k)) m->SetActive(data.rank == k);
  if (nameText_) CommonUtil::SetTextWithEllipsis(nameText_, data.name);
  if (rankText_) rankText_->SetText(data.rank > 3 ? std::to_string(data.rank) : "");
  CommonUtil::LoadAvatar(data.icon_url, iconImg_);
  if (dan_) dan_->RenderDisplay(data.dan);
  const bool own = data.user_id == PlayerStateManager::Instance().UserId();
  if (bg_) bg_->SetColor(own && isRankList ? selfColor : normalColor);
  // Replaces the text set above for the own row: place 2 shows its medal and also "2", where a
  // list row shows the medal alone.
  if (!isRankList && rankText_) rankText_->SetText(data.rank == 0 ? kUnranked : std::to_string(data.rank));
}

}  // namespace pellumo
