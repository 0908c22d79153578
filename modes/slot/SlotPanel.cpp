/*
 * Runs the slot machine screen from a tap to the prize. A tap on the free button, or the success
 * of the rewarded ad, leads to SendSpin, which marks the spin as running and asks the server. The
 * answer gives each reel its stop symbol and stores the prize; the reels then report their stops
 * over the global bus, and the third one ends the spin and opens the prize dialog. Two flags carry
 * the state: isStart covers the whole spin, awaitingAnswer_ only the wait for the server, and a
 * failure during that wait leads to BackToIdle.
 */
#include "modes/slot/SlotPanel.h"

#include <string>

#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/hostcalls/AnalyticsEnums.h"
#include "core/util/CommonUtil.h"
#include "core/boot/Debug.h"
#include "core/panels/ModuleManager.h"
#include "core/panels/PopMessageUtil.h"
#include "core/util/Constant.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/state/PlayerStateManager.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "modes/slot/GiftStatus.h"
#include "modes/slot/SlotRotateComponent.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {

constexpr float kWinFlashSeconds = 0.18f;  // one half of a blink of the pay line
constexpr float kWaitingAlpha = 0.6f;     // the watch button while a spin runs

void Report(EventName name, ReportEventType type) {
  NativeCallUtil::Instance().ReportEvent(Category::SlotsPage, name, type);
}

}  // namespace

void SlotPanel::OnAwake() {
  AppModule::OnAwake();
  cmdEnum = CmdEnum::SLOT_CONFIG;
  col1 = Part<SlotRotateComponent>("Machine/Col1");
  col2 = Part<SlotRotateComponent>("Machine/Col2");
  col3 = Part<SlotRotateComponent>("Machine/Col3");
  watchBtn = Part<engine::Button>("WatchBtn");
  freeBtn = Part<engine::Button>("FreeBtn");
  closeBtn = Part<engine::Button>("CloseBtn");
  lanternText_ = Part<engine::Text>("TopBar/LanternGroup/Value");
  winFlash_ = node()->FindComponent<engine::CanvasGroup>("Machine/Payline/WinFlash");
  if (winFlash_) winFlash_->SetAlpha(0);
}

void SlotPanel::AddEventListener() {
  // The base call comes before the request, so the listener is in place even when the answer comes
  // at once from the cache.
  AppModule::AddEventListener();
  HttpManager::Instance().RequestSlotConfig();
}

void SlotPanel::OnShow() {
  AppModule::OnShow();
  const int* box = DataAs<int>();
  boxIndex_ = box ? *box : 0;
  // These fields would otherwise carry over from the last showing. With isFirst set, every opening
  // begins with the free spin again.
  isFirst = true;
  isStart = false;
  awaitingAnswer_ = false;
  overCount = 0;
  reward = {};
  // Must not be 0 here, since 0 makes the watch button refuse; -1 lets the ad play until an answer
  // has given the real number.
  adSpinsLeft_ = -1;

  for (SlotRotateComponent* reel : {col1, col2, col3}) {
    if (!reel) continue;
    reel->ResetList();
    reel->Init(boxIndex_);
  }
  if (freeBtn) freeBtn->node()->SetActive(true);
  if (watchBtn) watchBtn->node()->SetActive(false);
  SetWatchGrey(false);

  AdMananger& ads = AdMananger::Instance();
  ads.PreloadAd(AdName::PellumoGame_Intslots, AdType::slots_level_int);
  ads.PreloadAd(AdName::PellumoGame_exitslots, AdType::exitslots_int);
  ads.HideAd(AdName::PellumoGame_Homepage, AdType::main_card);
  ads.ShowAd(AdName::PellumoGame_Slotdown, AdType::slots_card, false, false);

  listeners.Listen(GlobalDispatcher::Instance(), EventType::SLOT_ROTATE_OVER,
                                                EventListener::Of(this, &SlotPanel::OnSlotRorateOver));
  listeners.Listen(HttpManager::Instance(), EventType::SLOT_SUBMIT, EventListener::Of(this, &SlotPanel::OnSlotSubmit));
  listeners.Listen(HttpManager::Instance(), EventType::SERVER_RETURN, EventListener::Of(this, &SlotPanel::OnSubmitReturn));
  listeners.Listen(HttpManager::Instance(), EventType::UPDATE_LANTERN, EventListener::Of(this, &SlotPanel::ShowLanterns));
  listeners.Listen(ModuleManager::Instance(), EventType::SHOW, EventListener::Of(this, &SlotPanel::OnPanelShown));
  listeners.Listen(ads, EventType::AD_DISPLAY_SUCCESS, EventListener::Of(this, &SlotPanel::OnAdCallBack));

  listeners.OnClick(freeBtn, [this] { OnClichFreeBtn(); });
  listeners.OnClick(watchBtn, [this] { OnClickWatchBtn(); });
  listeners.OnClick(closeBtn, [this] { OnClose(); });

  ShowLanterns({});
  Report(EventName::ga_pv, ReportEventType::pv);
}

void SlotPanel::ShowLanterns(const BaseEvent&) {
  if (const wire::ConfigData* config = HttpManager::Instance().ConfigData(); config && lanternText_)
    lanternText_->SetText(std::to_string(config->prop));
}

void SlotPanel::OnHide() {
  AppModule::OnHide();
  AdMananger& ads = AdMananger::Instance();
  ads.HideAd(AdName::PellumoGame_Slotdown, AdType::slots_card);
  // OnShow took the home page's card away. It comes back only if the quiz panel isn't showing.
  if (!ModuleManager::Instance().ModuleIsShow(ModuleType::QuizPanelV_1_1_1))
    ads.ShowAd(AdName::PellumoGame_Homepage, AdType::main_card, false, false);
  // The screen may be closed from outside while a spin runs (the network reset hides every
  // panel); the next opening starts from idle.
  isStart = false;
  awaitingAnswer_ = false;
}

void SlotPanel::OnClichFreeBtn() {
  if (isStart) return;
  SendSpin(kFreeSpin);
}

void SlotPanel::OnClickWatchBtn() {
  if (isStart) return;
  // The day's ad spins are used up: the server would refuse the spin the ad pays for.
  if (adSpinsLeft_ == 0) {
    PopMessageUtil::Instance().ShowSimpleItem(Constant::AD_BANNER_LIMIT_TIP, POPTYPE::normal, 1.5f);
    return;
  }
  AdMananger::Instance().ShowAd(AdName::PellumoGame_Slotsspin, AdType::reward, true, true);
  Report(EventName::ga_slots_adsspin, ReportEventType::tab);
}

void SlotPanel::OnAdCallBack(const BaseEvent& evt) {
  // Ads of other placements report through the same event, this screen's own card among them; only
  // the spin ad pays for a spin.
  if (!AdMananger::IsPlacement(evt, AdName::PellumoGame_Slotsspin)) return;
  SendSpin(kAdSpin);
}

void SlotPanel::SendSpin(int type) {
  // The state is set before the request goes out. A failure reported during the call then finds
  // awaitingAnswer_ set, and BackToIdle has the last word.
  isStart = true;
  overCount = 0;
  awaitingAnswer_ = true;
  HttpManager::Instance().RequestSlotSubmit(type, boxIndex_);
}

void SlotPanel::OnSlotSubmit(const BaseEvent& evt) {
  const wire::SlotSubmit* answer = evt.Get<wire::SlotSubmit>();
  if (!answer) return;
  awaitingAnswer_ = false;
  if (answer->multiples.size() < 3) {
    // Three reels need three stop symbols; without them no reel could stop.
    Debug::LogError("SlotPanel: a spin answer with " + std::to_string(answer->multiples.size()) + " stop symbols");
    BackToIdle();
    return;
  }
  // Set again although SendSpin did so: an answer that comes after BackToIdle still turns the
  // reels, and their stops are counted only while isStart is true.
  isStart = true;
  // Kept until the third reel stops, so the prize isn't shown before the reels have landed.
  reward = answer->reward_info;
  adSpinsLeft_ = answer->ad_spins_left;
  col1->SetInfo(answer->multiples[0]);
  col2->SetInfo(answer->multiples[1]);
  col3->SetInfo(answer->multiples[2]);
  if (isFirst) {
    isFirst = false;
    if (watchBtn) watchBtn->node()->SetActive(true);
    if (freeBtn) freeBtn->node()->SetActive(false);
    // The cached configuration is changed before UPDATE_GIFT goes out, so a listener that reads it
    // finds the box already OPEN. The bounds check covers a short list: box index 2 needs at least
    // three entries.
    if (wire::ConfigData* config = HttpManager::Instance().ConfigData();
        config && boxIndex_ >= 0 && boxIndex_ < static_cast<int>(config->gift_status.size()))
      config->gift_status[static_cast<size_t>(boxIndex_)] = static_cast<int>(GiftStatus::OPEN);
    GlobalDispatcher::Instance().DispatchEvent(EventType::UPDATE_GIFT);
    Report(EventName::ga_slotsgame_freespin, ReportEventType::tab);
  }
  SetWatchGrey(true);
  Report(EventName::ga_slots_success, ReportEventType::task);
}

void SlotPanel::OnSlotRorateOver(const BaseEvent&) {
  // A stop reported while no spin runs, for instance after the screen was hidden, must not count
  // toward the next spin.
  if (!isStart) return;
  ++overCount;
  if (overCount != 3) return;
  // The spin ends before the dialog opens, so the buttons work again with or without a prize. A
  // reward_type of 0 means no prize, and then no dialog follows.
  isStart = false;
  SetWatchGrey(false);
  if (reward.reward_type != 0) {
    FlashWinLine();
    ModuleManager::Instance().Show(ModuleType::ReceiveSlotRewardAlertPanel, reward);
  }
}

void SlotPanel::FlashWinLine() {
  if (!winFlash_) return;
  // A flash still running from the last prize is cut short, so each one starts from dark. Six legs
  // of 0.18 s take 1.08 s; the count must stay even, because an odd one would end with the line
  // lit.
  engine::tween::KillAll(winFlash_->node());
  winFlash_->SetAlpha(0);
  // Three blinks (up and down), then it rests dark again.
  engine::tween::Fade(winFlash_, 1, kWinFlashSeconds).SetLoops(6, engine::LoopType::kYoyo);
}

void SlotPanel::OnSubmitReturn(const BaseEvent& evt) {
  const ServerReturn* answer = evt.Get<ServerReturn>();
  // SERVER_RETURN reports on other commands too, so only a failed SLOT_SUBMIT that is still
  // awaited counts. A success is left to OnSlotSubmit.
  if (!awaitingAnswer_ || !answer || answer->cmdEnum != CmdEnum::SLOT_SUBMIT || answer->isSuccess) return;
  BackToIdle();
}

void SlotPanel::OnPanelShown(const BaseEvent& evt) {
  // The request pipeline answers an error code with its alert and nothing else; while a spin
  // waits for its answer, that alert is the news that none will come.
  const ModuleType* shown = evt.Get<ModuleType>();
  // Once the answer is in, awaitingAnswer_ is false, so an alert raised while the reels turn
  // doesn't break off a good spin.
  if (awaitingAnswer_ && shown && *shown == ModuleType::AlertPanel) BackToIdle();
}

// Leaves isFirst alone: if the free spin's request failed, the free button is still showing and
// the player can try it again.
void SlotPanel::BackToIdle() {
  awaitingAnswer_ = false;
  isStart = false;
  overCount = 0;
  SetWatchGrey(false);
}

void SlotPanel::OnClose() {
  if (isStart) return;
  PlayerStateManager& state = PlayerStateManager::Instance();
  // Counts only exits through the close button; a screen hidden from outside passes through OnHide
  // alone and leaves the counter as it is.
  state.SetExitSlotAdShowGap(state.ExitSlotAdShowGap() + 1);
  Hide();
}

void SlotPanel::SetWatchGrey(bool grey) {
  if (!watchBtn) return;
  CommonUtil::SetGray(watchBtn->node(), grey, true);
  // Grey alone reads as a pale button; faded as well it reads as not ready.
  if (auto* group = watchBtn->node()->GetComponent<engine::CanvasGroup>()) group->SetAlpha(grey ? kWaitingAlpha : 1);
}

}  // namespace pellumo
