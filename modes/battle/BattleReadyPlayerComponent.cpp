/*
 * Fills one player's card from a wire::Player record. Awake puts in placeholders through the
 * references that Deserialize read, and RenderDisplay then replaces them and can be called again
 * for another player.
 */
#include "modes/battle/BattleReadyPlayerComponent.h"

#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/battle/DanComponent.h"

namespace pellumo {

void BattleReadyPlayerComponent::Deserialize(engine::FieldReader& reader) {
  Component::Deserialize(reader);
  reader.ReadRef("danComponent", dan_);
  reader.ReadRef("avatar", avatar_);
  reader.ReadRef("name", name_);
  reader.ReadRef("robotTag", robotTag_);
}

void BattleReadyPlayerComponent::Awake() {
  if (avatar_) avatar_->SetSprite(CommonUtil::LoadImage(Constant::DEFAULT_PLAYER_ICON));
  // Hidden until a render finds is_robot nonzero, so a card with no player yet shows no tag.
  if (robotTag_) robotTag_->SetActive(false);
}

void BattleReadyPlayerComponent::RenderDisplay(const wire::Player& player) {
  if (dan_) dan_->RenderDisplay(player.dan);
  CommonUtil::LoadAvatar(player.avatar, avatar_);
  if (name_) CommonUtil::SetTextWithEllipsis(name_, player.name);
  if (robotTag_) robotTag_->SetActive(player.is_robot != 0);
}

}  // namespace pellumo
