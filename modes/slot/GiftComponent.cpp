/*
 * Shows one gift box and turns a tap on it into an opening of the slot machine. Init is the one
 * place that takes in a status: it stores it for the tap check, redraws the box and decides
 * whether the repeating shake runs. The timer callback and its removal both go through
 * ShakeAction(), so the timer that was started can be found again and cleared.
 */
#include "modes/slot/GiftComponent.h"

#include <iterator>
#include <string>

#include "core/hostcalls/AnalyticsEnums.h"
#include "core/panels/ModuleManager.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/boot/SetTimeout.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"
#include "modes/slot/GiftStatus.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {
constexpr engine::Colorf kWaitingColor{0x6F / 255.0f, 0xAD / 255.0f, 0xEC / 255.0f, 1};  // #6FADEC
constexpr engine::Colorf kReachedColor{0xFD / 255.0f, 0x5A / 255.0f, 0x44 / 255.0f, 1};  // #FD5A44
}  // namespace

void GiftComponent::Deserialize(engine::FieldReader& reader) {
  reader.Read("index", index_);
  reader.ReadRef("selfBtn", selfBtn_);
  reader.ReadRef("giftIcon", giftIcon_);
  reader.ReadRef("readyIcon", readyIcon_);
  reader.ReadRef("needCountText", needCountText_);
  reader.ReadRef("doneIcon", doneIcon_);
  reader.ReadRef("anim", anim_);
  // The range matters later: Init builds the picture name from the index and uses index - 1 as a
  // position in giftConfig, and the tap hands index - 1 to the slot machine.
  if (index_ < 1 || index_ > 3) reader.Fail("index", "a gift box is number 1, 2 or 3");
}

void GiftComponent::OnEnable() {
  listeners_.OnClick(selfBtn_, [this] { OnClickSelf(); });
}

// Stops the timer as well as the tap, so no shake is played on a disabled box. OnEnable binds only
// the tap; the shake is started from Init.
void GiftComponent::OnDisable() {
  listeners_.Release();
  StopShake();
}

void GiftComponent::Init(int status) {
  status_ = status;
  if (needCountText_) {
    const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
    // Box 3 reads giftConfig[2]. An index of 0 would wrap to the largest size_t and fail the size
    // check below, leaving the label text as it was.
    const size_t i = static_cast<size_t>(index_ - 1);
    if (config && i < config->giftConfig.size()) needCountText_->SetText(std::to_string(config->giftConfig[i]));
  }
  // Runs before the switch for every status, so a box that leaves READY loses its timer and stands
  // upright again.
  StopShake();

  const std::string box = "Texture/gift_" + std::to_string(index_);
  switch (static_cast<GiftStatus>(status)) {
    case GiftStatus::NORMAL:
      if (giftIcon_) giftIcon_->SetSprite(box + "_normal");
      if (readyIcon_) readyIcon_->SetActive(false);
      if (needCountText_) needCountText_->SetColor(kWaitingColor);
      if (doneIcon_) doneIcon_->SetActive(false);
      break;
    case GiftStatus::READY:
      if (giftIcon_) giftIcon_->SetSprite(box + "_open");
      if (readyIcon_) readyIcon_->SetActive(true);
      if (needCountText_) needCountText_->SetColor(kReachedColor);
      if (doneIcon_) doneIcon_->SetActive(false);
      SetInterval::Start(ShakeAction(), kShakeInterval, true);
      break;
    case GiftStatus::OPEN:
      if (giftIcon_) giftIcon_->SetSprite(box + "_open");
      if (readyIcon_) readyIcon_->SetActive(true);
      if (needCountText_) needCountText_->SetColor(kReachedColor);
      if (doneIcon_) doneIcon_->SetActive(true);
      break;
    default:
      break;
  }
}

void GiftComponent::OnClickSelf() {
  if (status_ != static_cast<int>(GiftStatus::READY)) return;
  NativeCallUtil::Instance().ReportEvent(Category::PellumoPage, EventName::ga_game_clickgift, ReportEventType::tab,
                                         ReportValue(index_ - 1));
  ModuleManager::Instance().Show(ModuleType::SlotPanel, index_ - 1);
}

bool GiftComponent::IsShaking() const {
  return SetInterval::IsPending(Action::Of(const_cast<GiftComponent*>(this), &GiftComponent::PlayShake));
}

// A quick wobble about the box's bottom-centre, a little under half a second.
void GiftComponent::PlayShake() {
  engine::Node* target = anim_ ? anim_ : (giftIcon_ ? giftIcon_->node() : nullptr);
  if (!target) return;
  // Drops what is left of an earlier wobble and starts from upright, so that two sets of turns
  // never pull at the same node.
  engine::tween::KillAll(target);
  target->SetLocalRotation(0);
  constexpr float kAngles[] = {12, -10, 7, -4, 0};
  constexpr float kStep = 0.08f;
  // Each turn waits for the ones before it: the delays are 0, 0.08, 0.16, 0.24 and 0.32 s, so the
  // last ends at 0.40 s, well before the next shake at 2 s. The final angle of 0 leaves the box
  // upright.
  for (size_t i = 0; i < std::size(kAngles); ++i)
    engine::tween::Rotate(target, kAngles[i], kStep).SetDelay(kStep * static_cast<float>(i));
}

void GiftComponent::StopShake() {
  SetInterval::Clear(ShakeAction());
  engine::Node* target = anim_ ? anim_ : (giftIcon_ ? giftIcon_->node() : nullptr);
  if (target) {
    engine::tween::KillAll(target);
    target->SetLocalRotation(0);
  }
}

}  // namespace pellumo
