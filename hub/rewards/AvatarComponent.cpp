/*
 * Draws the player's picture and turns a tap on it into opening the side menu. Enabling the
 * component subscribes it to avatar updates and wires the button, and disabling it releases both.
 * The first draw and the event-driven ones share Render, which reads the configuration afresh and
 * replaces the load held in load_.
 */
#include "hub/rewards/AvatarComponent.h"

#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "core/panels/PopMessageUtil.h"
#include "core/panels/ModuleManager.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/state/PlayerStateManager.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "engine/widgets/Button.h"
#include "protocol/HttpManager.h"

namespace pellumo {

void AvatarComponent::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("image", image_);
  reader.ReadRef("button", button_);
}

void AvatarComponent::OnEnable() {
  // A reference set by the template wins; the node's own component is looked up just when the
  // field was left empty.
  if (!image_) image_ = node()->GetComponent<engine::Image>();
  if (!button_) button_ = node()->GetComponent<engine::Button>();
  listeners_.Listen(HttpManager::Instance(), EventType::UPDATE_AVATAR,
                                           EventListener::Of(this, &AvatarComponent::OnAvatarEvent));
  listeners_.OnClick(button_, [this] { OnClick(); });
}

void AvatarComponent::OnDisable() { listeners_.Release(); }

// The first draw happens here because OnEnable subscribes without drawing.
void AvatarComponent::Start() { Render(); }

void AvatarComponent::OnAvatarEvent(const BaseEvent&) { Render(); }

void AvatarComponent::Render() {
  const wire::ConfigData* config = HttpManager::Instance().ConfigData();
  if (!config || !image_) return;
  // A load still running for the previous picture is stopped before a new source is chosen;
  // otherwise it could finish later and overwrite the newer picture.
  load_.Stop();
  const std::string& fbPicture = PlayerStateManager::Instance().FBPicture();
  if (!config->avatar.empty()) {
    load_ = CommonUtil::LoadImage(config->avatar, image_, kPictureSize, kPictureSize);
  } else if (!fbPicture.empty()) {
    load_ = CommonUtil::LoadImage(fbPicture, image_, kPictureSize, kPictureSize);
  } else {
    image_->SetSprite(CommonUtil::LoadImage("defaultPlayerIcon"));
  }
}

void AvatarComponent::OnClick() {
  NativeCallUtil::Instance().ReportEvent(Category::PellumoPage, EventName::ga_game_me, ReportEventType::tab);
  if (!ModuleManager::IsBuilt(ModuleType::LeftFloatPanel)) {
    PopMessageUtil::Instance().ShowSimpleItem(Constant::COMING_SOON, POPTYPE::normal, 1.5f);
    return;
  }
  ModuleManager::Instance().Show(ModuleType::LeftFloatPanel);
}

}  // namespace pellumo
