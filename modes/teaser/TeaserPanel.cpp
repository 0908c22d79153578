/*
 * Shows one teaser level at a time, instantiated from its template under the level area and
 * destroyed before the next one loads or when the panel hides. The level number comes from the
 * panel's data, the controller or a TEASER_CHOOSE_LEVEL event, and every route goes through
 * LoadLevel. A TEASER_CHOOSE_WRONG event starts the finger animation, which loading a level or
 * asking for the tip stops. The lantern count is read from the config on show and again at each
 * UPDATE_LANTERN.
 */
#include "modes/teaser/TeaserPanel.h"

#include <string>

#include "core/boot/Debug.h"
#include "core/bus/EventDispatcher.h"
#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/ModuleManager.h"
#include "core/util/AssetPathUtil.h"
#include "engine/render/Text.h"
#include "engine/routine/Wait.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/template/Templates.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "modes/teaser/TeaserController.h"
#include "protocol/HttpManager.h"

namespace pellumo {

void TeaserPanel::OnAwake() {
  AppModule::OnAwake();
  finger_ = node()->Find("buttonGroup/finger");
  if (!finger_) Part<engine::Component>("buttonGroup/finger");  // reports the missing part
  levelPanel_ = node()->Find("levelPanel");
  if (!levelPanel_) Part<engine::Component>("levelPanel");
  closeBtn_ = Part<engine::Button>("topMenuGroup/closeBtn");
  lanternText_ = Part<engine::Text>("topMenuGroup/lanternGroup/lanternTextGroup/lanternText");
  lanternBtn_ = Part<engine::Button>("buttonGroup/lanternBtn");
  passBtn_ = Part<engine::Button>("buttonGroup/passBtn");
  levelIndexText_ = Part<engine::Text>("lvlGroup/levelIndexText");
  if (finger_) finger_->SetActive(false);
}

void TeaserPanel::OnShow() {
  AppModule::OnShow();
  // The level list and the level screen are never shown together.
  ModuleManager::Instance().Hide(ModuleType::TeaserChooseLevelPanel);
  const int* level = DataAs<int>();
  // An int in the panel's data wins; without one, the controller's level is loaded.
  LoadLevel(level ? *level : TeaserController::Instance().level);
  ShowLanterns();
  listeners.OnClick(lanternBtn_, [this] { OnTipClick(); });
  listeners.OnClick(passBtn_, [this] { OnPassClick(); });
  listeners.OnClick(closeBtn_, [this] { OnCloseClick(); });
  GlobalDispatcher& global = GlobalDispatcher::Instance();
  listeners.Listen(global, EventType::TEASER_CHOOSE_LEVEL, EventListener::Of(this, &TeaserPanel::OnChooseLevel));
  listeners.Listen(global, EventType::TEASER_CHOOSE_WRONG, EventListener::Of(this, &TeaserPanel::OnChooseWrong));
  listeners.Listen(HttpManager::Instance(), EventType::UPDATE_LANTERN,
                   EventListener::Of(this, &TeaserPanel::OnUpdateLantern));
  NativeCallUtil::Instance().ReportEvent(Category::funnyquiz, EventName::ga_game_funny_impression, ReportEventType::pv);
  AdMananger::Instance().ShowAd(AdName::PellumoGame_funnyquizbanner, AdType::teaser_card, false, false);
}

void TeaserPanel::OnHide() {
  AppModule::OnHide();
  DestroyLevel();
  // Hiding deactivates the panel, which ends the finger's loop; the finger is put back when the
  // next level loads.
  isShowFinger = false;
  AdMananger::Instance().HideAd(AdName::PellumoGame_funnyquizbanner, AdType::teaser_card);
}

// The reset makes teaserGO() return null until another level has been made. Calling this with no
// level loaded does nothing.
void TeaserPanel::DestroyLevel() {
  if (engine::Node* old = teaserGO_.Get()) old->Destroy();
  teaserGO_.Reset();
}

// The finger and the old level are cleared first, so nothing of the previous level remains if this
// one cannot be made. The number is stored and shown before the template is instantiated, so after
// a failure the panel still names the level that was asked for.
void TeaserPanel::LoadLevel(int level) {
  StopFinger();
  DestroyLevel();
  shownLevel_ = level;
  if (levelIndexText_) levelIndexText_->SetText(std::to_string(level));
  if (!levelPanel_) return;
  auto made = engine::Engine::Get().templates().Instantiate(AssetPathUtil::GetTeaser(level), levelPanel_);
  if (!made) {
    // The level area stays empty; the player can still skip or leave.
    Debug::LogError("teaser level " + std::to_string(level) + ">>>>>> " + made.error().message);
    return;
  }
  teaserGO_ = made.value();
}

void TeaserPanel::ShowLanterns() {
  const wire::ConfigData* config = HttpManager::Instance().ConfigData();
  // Until the config has arrived the text is left as it is.
  if (config && lanternText_) lanternText_->SetText(std::to_string(config->prop));
}

void TeaserPanel::OnTipClick() {
  StopFinger();
  TeaserController& controller = TeaserController::Instance();
  const wire::ConfigData* config = HttpManager::Instance().ConfigData();
  const wire::AdBannerConfig* ads = HttpManager::Instance().AdBannerConfig();
  const int prop = config ? config->prop : 0;
  const int spend = ads ? ads->teaserTipSpend : 0;
  // The tip opens when the lanterns cover its price or isGetTip is set. With prop 3 and a price of
  // 5 the lantern alert opens instead, unless isGetTip is true. A missing config counts as 0 on
  // its side of the comparison. Nothing is deducted here.
  if (prop >= spend || controller.isGetTip) {
    controller.OpenTipPanel();
  } else {
    ModuleManager::Instance().Show(ModuleType::LanternAlertPanel);
  }
}

void TeaserPanel::OnPassClick() { ModuleManager::Instance().Show(ModuleType::TeaserPassPanel); }

void TeaserPanel::OnCloseClick() {
  ModuleManager::Instance().Hide(ModuleType::TeaserPanel);
  ModuleManager::Instance().Show(ModuleType::TeaserChooseLevelPanel);
}

void TeaserPanel::OnChooseLevel(const BaseEvent& evt) {
  const int* level = evt.Get<int>();
  if (!level) return;
  // Keeps the panel's data in step with the level on screen, as OnShow reads the level from there.
  data = *level;
  LoadLevel(*level);
}

void TeaserPanel::OnChooseWrong(const BaseEvent&) { StartFinger(); }

void TeaserPanel::OnUpdateLantern(const BaseEvent&) { ShowLanterns(); }

void TeaserPanel::StartFinger() {
  // Further wrong tries while the finger is moving are ignored; a second loop would tween the same
  // node against the first.
  if (isShowFinger || !finger_) return;
  isShowFinger = true;
  finger_->SetActive(true);
  fingerLoop_ = engine::StartRoutine(this, FingerLoop());
}

// Both the routine and its tweens have to end, since either would go on moving the finger after
// the reset. Position and scale are put back because the loop can be cut at any point. It is
// harmless when no loop is running, which is how LoadLevel mostly finds it.
void TeaserPanel::StopFinger() {
  fingerLoop_.Stop();
  isShowFinger = false;
  if (!finger_) return;
  engine::tween::KillAll(finger_);
  finger_->SetAnchoredPosition(kFingerRest);
  finger_->SetLocalScale({1, 1});
  finger_->SetActive(false);
}

// One cycle lasts a second: 0.5 s out while growing to 1.1, then 0.5 s back while shrinking to
// 0.9. Each wait equals the tween duration, so change them together or the legs overlap or pause.
// The loop has no exit of its own.
engine::Routine TeaserPanel::FingerLoop() {
  engine::Node* finger = finger_;
  while (true) {
    engine::tween::Move(finger, kFingerOut, 0.5f);
    engine::tween::Scale(finger, 1.1f, 0.5f);
    co_await engine::WaitForSeconds(0.5f);
    engine::tween::Move(finger, kFingerRest, 0.5f);
    engine::tween::Scale(finger, 0.9f, 0.5f);
    co_await engine::WaitForSeconds(0.5f);
  }
}

}  // namespace pellumo
