/*
 * Runs the hub screen from HttpManager's cached records and opens the other modules from its
 * buttons. OnAwake finds the nodes once; OnShow redraws them, wires clicks and events and starts
 * the timers. The field `status` is 1 while a quiz or the dollar draw is being entered, and the
 * handlers that check it ignore taps until EnterQuiz, OnPanelHidden or OnShow sets it back to 0.
 * Free coins run in a circle: the video's display event requests the reward, AD_REWARD starts the
 * cool-down, and the countdown blocks the button until it ends.
 */
#include "hub/MainPanel.h"

#include <string>

#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "core/startup/LoginPanel.h"
#include "core/boot/GamesManager.h"
#include "core/panels/ModuleManager.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/state/PlayerStateManager.h"
#include "core/panels/PopMessageUtil.h"
#include "core/boot/SetTimeout.h"
#include "core/util/SoundManager.h"
#include "engine/runtime/Engine.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"
#include "hub/rewards/RewardAlertData.h"
#include "hub/ScrollPage.h"
#include "host/AdMananger.h"
#include "core/hostcalls/AnalyticsEnums.h"
#include "core/util/CommonUtil.h"
#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "host/OfferWallUtil.h"
#include "modes/draw/DollarWinController.h"
#include "modes/quiz/EnergyAlertData.h"
#include "modes/quiz/QuizController.h"
#include "protocol/HttpManager.h"
#include "protocol/RewardTypes.h"

namespace pellumo {

namespace {
constexpr float kPlayerCountSeconds = 10.0f;
constexpr const char* kSignImage = "Texture/icon_sign";
constexpr const char* kSignedImage = "Texture/icon_sign_done";

// A screen not in this build yet answers its button with a toast and nothing else; true when
// the screen was asked for.
bool ShowOrSoon(ModuleType type, bool isRequestServer = false) {
  if (!ModuleManager::IsBuilt(type)) {
    PopMessageUtil::Instance().ShowSimpleItem(Constant::COMING_SOON, POPTYPE::normal, 1.5f);
    return false;
  }
  ModuleManager::Instance().Show(type, {}, isRequestServer);
  return true;
}

}  // namespace

void MainPanel::OnAwake() {
  AppModule::OnAwake();
  // Paths start at the panel's own node and must match the template. The quiz card and its play
  // button share one handler, so a tap on either enters the quiz.
  controls_ = {
      {"Body/BattleCard", &MainPanel::OnBattleClick},
      {"Body/QuizCard", &MainPanel::OnQuizClick},
      {"Body/QuizCard/PlayBtn", &MainPanel::OnQuizClick},
      {"Body/TeaserCard", &MainPanel::OnTeaserClick},
      {"Body/Buttons/Mail", &MainPanel::OnMailClick},
      {"Body/Buttons/Sign", &MainPanel::OnSignClick},
      {"Body/Buttons/Shop", &MainPanel::OnShopClick},
      {"Body/Buttons/Rank", &MainPanel::OnRankClick},
      {"Body/Buttons/Cash", &MainPanel::OnCashClick},
      {"Body/Banner/Viewport/Content/FreeCoins", &MainPanel::OnFreeCoinsClick},
      {"Body/Banner/Viewport/Content/OfferWall", &MainPanel::OnOfferWallClick},
      {"Body/Banner/Viewport/Content/DollarDraw", &MainPanel::OnDollarDrawClick},
      {"TopBar/EnergyGroup/PlusBtn", &MainPanel::OnEnergyPlusClick},
  };
  for (auto& c : controls_) c.button = node()->FindComponent<engine::Button>(c.path);
  // The nodes below are optional: their users check for null, so a template without one of them
  // loses that detail and the rest of the hub still works.
  energyCostText_ = node()->FindComponent<engine::Text>("Body/QuizCard/PlayBtn/Cost");
  playersText_ = node()->FindComponent<engine::Text>("Body/QuizCard/Players");
  mailRedPoint_ = node()->Find("Body/Buttons/Mail/RedPoint");
  signIcon_ = node()->FindComponent<engine::Image>("Body/Buttons/Sign");
  countdownOverlay_ = node()->Find("Body/Banner/Viewport/Content/FreeCoins/Countdown");
  countdownText_ = node()->FindComponent<engine::Text>("Body/Banner/Viewport/Content/FreeCoins/Countdown/Text");
  freeCoinsHint_ = node()->FindComponent<engine::Text>("Body/Banner/Viewport/Content/FreeCoins/Hint");
  transition_ = node()->Find("Transition");
  transitionGroup_ = transition_ ? transition_->GetComponent<engine::CanvasGroup>() : nullptr;
  teaserButton_ = node()->Find("Body/TeaserCard");
  pager_ = node()->FindComponent<ScrollPage>("Body/Banner");
  // The transition image stays invisible until EnterQuiz raises its alpha to 1, and it is faded
  // back to 0 there.
  if (transitionGroup_) transitionGroup_->SetAlpha(0);
}

void MainPanel::WireControls() {
  for (auto& c : controls_) {
    // Copied out of the table so that the lambda holds the member pointer itself and no reference
    // into controls_.
    auto handler = c.handler;
    listeners.OnClick(c.button, [this, handler] { (this->*handler)(); });
  }
}

void MainPanel::OnShow() {
  AppModule::OnShow();
  auto& http = HttpManager::Instance();
  // 1. Idle, and the quiz's energy cost (with the free coins' amount).
  status = 0;
  ShowCosts();
  // 2. Players online, now and every 10 s.
  DrawPlayerCount();
  SetInterval::Start(Action::Of(this, &MainPanel::DrawPlayerCount), kPlayerCountSeconds, true);
  // 3. Controls and the offer wall's listening.
  WireControls();
  OfferWallUtil::Instance().AddEventListens();
  // 4. Mail red point.
  const wire::ConfigData* config = http.ConfigData();
  // A missing configuration hides the point, and so does any message_red other than 1.
  if (mailRedPoint_) mailRedPoint_->SetActive(config && config->message_red == 1);
  // 5. Offer-wall payout.
  ShowOfferWallPayout();
  // 6. Sign check, and the first-load report of a new account.
  if (http.IsShowSign()) {
    // IsNewbie is read here before the block below clears it. A new account's first show therefore
    // skips the sign panel but still gets the unsigned icon.
    if (!http.IsNewbie()) ModuleManager::Instance().Show(ModuleType::SignPanel, {}, true);
    SetSignImage(false);
  } else {
    SetSignImage(true);
  }
  if (http.IsNewbie()) {
    // Cleared before the report, so a later show does not send the first-load event again.
    http.SetIsNewbie(false);
    NativeCallUtil::Instance().ReportEvent(Category::app_pellumo, EventName::ga_app_first_load, ReportEventType::general);
  }
  // 7. Free-coins countdown from the stored cool-down.
  RefreshBannerCountdown();
  // 8. The teaser button breathes for as long as the hub exists.
  if (!breathing_ && teaserButton_) {
    breathing_ = true;
    engine::StartRoutine(Breathe());
  }
  // 9. The shop's catalogue, so it is there before the shop opens.
  http.RequestShopConfig();
  // 10. Listeners, the page view, the music and the home card.
  listeners.Listen(http, EventType::CASH_OUT, EventListener::Of(this, &MainPanel::OnCashOut));
  listeners.Listen(http, EventType::AD_REWARD, EventListener::Of(this, &MainPanel::OnAdReward));
  listeners.Listen(http, EventType::SIGN_REWARD, EventListener::Of(this, &MainPanel::OnSignReward));
  listeners.Listen(AdMananger::Instance(), EventType::AD_DISPLAY_SUCCESS, EventListener::Of(this, &MainPanel::OnAdDisplaySuccess));
  listeners.Listen(GamesManager::Instance(), EventType::NETWORK_ERROR, EventListener::Of(this, &MainPanel::OnNetworkError));
  listeners.Listen(ModuleManager::Instance(), EventType::HIDE, EventListener::Of(this, &MainPanel::OnPanelHidden));
  listeners.Connect(http.ServerDayChanged(), [this] { OnServerDayChanged(); });
  NativeCallUtil::Instance().ReportEvent(Category::PellumoPage, EventName::ga_pv, ReportEventType::pv);
  SoundManager::Instance().PlayMusic("bg");
  // Asked after step 6, which may have opened the sign panel; the home card is not put up together
  // with it.
  if (!ModuleManager::Instance().ModuleIsShow(ModuleType::SignPanel)) ShowHomeCard();
  if (pager_) pager_->Refresh();
}

void MainPanel::OnHide() {
  AppModule::OnHide();
  // Pairs with AddEventListens in OnShow.
  OfferWallUtil::Instance().RemoveEventListens();
  HideHomeCard();
}

void MainPanel::OnUpdate() {
  AppModule::OnUpdate();
  // Coming back to the game: the cool-down ran on while the game was away.
  if (!isHide && engine::Engine::Get().input().focusGained()) RefreshBannerCountdown();
}

void MainPanel::ShowCosts() {
  const wire::AdBannerConfig* ad = HttpManager::Instance().AdBannerConfig();
  if (!ad) return;
  if (energyCostText_) energyCostText_->SetText(std::to_string(ad->play_one_use_energy));
  // One free-coins video pays an amount the server draws from its range.
  const wire::AdReward& coins = ad->ad_reward;
  if (freeCoinsHint_) {
    const std::string amount = std::to_string(coins.max_reward);
    // A range of 10 to 50 reads "up to +50"; with both ends at 30 the amount is certain and reads
    // "+30".
    freeCoinsHint_->SetText(coins.min_reward == coins.max_reward ? "Watch a video: +" + amount
                                                                 : "Watch a video: up to +" + amount);
  }
}

void MainPanel::DrawPlayerCount() {
  const wire::AdBannerConfig* ad = HttpManager::Instance().AdBannerConfig();
  if (!ad) return;
  int lo = ad->quizPlayerNum.min_players, hi = ad->quizPlayerNum.max_players;
  // A random number is drawn only from a real range. Equal or reversed limits give the lower field
  // as it stands, so 100 and 100 shows "100 Players".
  int count = hi > lo ? CommonUtil::GetRandomNum(lo, hi, false) : lo;
  playerCountText_ = std::to_string(count) + " Players";
  if (playersText_) playersText_->SetText(playerCountText_);
}

void MainPanel::ShowOfferWallPayout() {
  const wire::UserStatusData* status = HttpManager::Instance().UserStatusData();
  if (!status || status->data.fyber_offer_wall_reward.empty()) return;
  const auto& missions = status->data.fyber_offer_wall_reward;
  int coins = 0;
  std::string ids;
  for (const auto& m : missions) {
    coins += m.amount;
    // The comma goes before every id but the first, so ids a and b become "a,b" for the single
    // receive request.
    ids += (ids.empty() ? "" : ",") + m.transaction_id;
  }
  std::string text = Constant::OFFER_WALL_REWARD_CONTENT;
  // The 3 is the length of "{0}", which the constant must contain: without it find returns npos
  // and replace throws std::out_of_range. The number put in is that of the missions, not of the
  // coins.
  text.replace(text.find("{0}"), 3, std::to_string(missions.size()));
  RewardAlertData data;
  data.content = text;
  data.coinCount = coins;
  // The ids are captured by value because the click comes after this function has returned.
  // Nothing is claimed before that click, so the dialog returns on a later show for as long as the
  // cached record lists the missions.
  data.onClick = [ids] { HttpManager::Instance().RequestOfferWallReceive(ids); };
  ModuleManager::Instance().Show(ModuleType::RewardAlertPanel, data);
}

void MainPanel::SetSignImage(bool signedToday) {
  if (signIcon_) signIcon_->SetSprite(std::string(signedToday ? kSignedImage : kSignImage));
}

void MainPanel::ShowHomeCard() { AdMananger::Instance().ShowAd(AdName::PellumoGame_Homepage, AdType::main_card, false, false); }

void MainPanel::HideHomeCard() { AdMananger::Instance().HideAd(AdName::PellumoGame_Homepage, AdType::main_card); }

// ---- Controls ----

void MainPanel::OnBattleClick() {
  if (status == 1) return;
  NativeCallUtil::Instance().ReportEvent(Category::PellumoPage, EventName::ga_game_pk, ReportEventType::tab);
  HideHomeCard();
  ModuleManager::Instance().Show(ModuleType::BattleStartPanel);
}

void MainPanel::OnQuizClick() {
  if (status == 1) return;
  HideHomeCard();
  NativeCallUtil::Instance().ReportEvent(Category::PellumoPage, EventName::ga_game_quiz, ReportEventType::tab);
  auto& http = HttpManager::Instance();
  const wire::ConfigData* config = http.ConfigData();
  const wire::AdBannerConfig* ad = http.AdBannerConfig();
  int energy = config ? config->energy.energy : 0;
  int cost = ad ? ad->play_one_use_energy : 0;
  // Energy 3 against a cost of 5 opens the top-up dialog; 5 against 5 plays. Missing records count
  // as 0 on either side, so with neither loaded 0 < 0 is false and the quiz starts. Nothing is
  // deducted here.
  if (energy < cost) {
    // The top-up dialog re-runs this handler once energy was added.
    ModuleManager::Instance().Show(ModuleType::EnergyAlertPanel, EnergyAlertData{Action::Of(this, &MainPanel::OnQuizClick)});
    return;
  }
  // Started with `this`, which binds the routine to the panel, unlike Breathe.
  engine::StartRoutine(this, EnterQuiz());
  NativeCallUtil::Instance().ReportEvent(Category::QuizGame, EventName::ga_gamepage_start, ReportEventType::tab);
}

void MainPanel::OnTeaserClick() {
  NativeCallUtil::Instance().ReportEvent(Category::funnyquiz, EventName::ga_game_funny_click, ReportEventType::tab);
  // The ad is preloaded only if the level screen was asked for; the toast alone needs none.
  if (ShowOrSoon(ModuleType::TeaserChooseLevelPanel))
    AdMananger::Instance().PreloadAd(AdName::Teaser_Int_Ad, AdType::teaser_int);
}

void MainPanel::OnMailClick() {
  if (status == 1) return;
  NativeCallUtil::Instance().ReportEvent(Category::PellumoPage, EventName::ga_game_message, ReportEventType::tab);
  // Tested before the home card is hidden, so a tap that only brings the toast leaves the card and
  // the red point as they were.
  if (!ModuleManager::IsBuilt(ModuleType::MailPanel)) {
    ShowOrSoon(ModuleType::MailPanel);
    return;
  }
  HideHomeCard();
  ModuleManager::Instance().Show(ModuleType::MailPanel, {}, true);
  // Only the drawing changes. message_red in the cached record keeps its value, and the next
  // OnShow draws the point from it again.
  if (mailRedPoint_) mailRedPoint_->SetActive(false);
}

void MainPanel::OnSignClick() {
  if (status == 1) return;
  HideHomeCard();
  NativeCallUtil::Instance().ReportEvent(Category::PellumoPage, EventName::ga_signpage_sign, ReportEventType::tab);
  ModuleManager::Instance().Show(ModuleType::SignPanel, {}, true);
}

void MainPanel::OnShopClick() {
  if (status == 1) return;
  NativeCallUtil::Instance().ReportEvent(Category::PellumoPage, EventName::ga_shop_page, ReportEventType::tab);
  ModuleManager::Instance().Show(ModuleType::ShopPanel, {}, true);
}

void MainPanel::OnRankClick() {
  if (status == 1) return;
  ShowOrSoon(ModuleType::RankPanel, true);
}

void MainPanel::OnCashClick() {
  // With withdrawals closed the tap has no answer at all, not even the toast.
  if (status == 1 || !HttpManager::Instance().IsOpenWithdraw()) return;
  ShowOrSoon(ModuleType::CashOutPanel, true);
}

void MainPanel::OnFreeCoinsClick() {
  if (status == 1) return;
  const wire::AdBannerConfig* ad = HttpManager::Instance().AdBannerConfig();
  // The daily limit comes before the cool-down so that its message also appears during a
  // countdown. A reward_count of 0 means none are left; without a configuration the limit is not
  // tested.
  if (ad && ad->ad_reward.reward_count == 0) {
    PopMessageUtil::Instance().ShowSimpleItem(Constant::AD_BANNER_LIMIT_TIP, POPTYPE::normal, 1.5f);
    return;
  }
  // Refused without a message, as the overlay already shows the time left.
  if (bannerRewardCdTime > 0) return;
  NativeCallUtil::Instance().ReportEvent(Category::PellumoPage, EventName::ga_game_freecoins, ReportEventType::tab);
  // No coins are granted here; OnAdDisplaySuccess requests them once this placement reports its
  // display.
  AdMananger::Instance().ShowAd(AdName::PellumoGame_FreeCoins, AdType::reward, true, true);
}

void MainPanel::OnOfferWallClick() { OfferWallUtil::Instance().ShowOfferWall(); }

void MainPanel::OnEnergyPlusClick() {
  if (status == 1) return;
  ModuleManager::Instance().Show(ModuleType::EnergyAlertPanel, EnergyAlertData{});
}

void MainPanel::OnDollarDrawClick() {
  if (status == 1) return;
  // This branch must leave status at 0: no panel opens, so no HIDE event would come to reset it.
  if (!ModuleManager::IsBuilt(ModuleType::DollarWinPanel)) {
    ShowOrSoon(ModuleType::DollarWinPanel);
    return;
  }
  // Busy from here until the HIDE of DollarWinPanel or the next OnShow.
  status = 1;
  DollarWinController::Instance().OpenDollarWinPanel();
}

// ---- Free-coins countdown ----

void MainPanel::RefreshBannerCountdown() {
  // Worked out from the stored end time, not from the running counter, so time that was not ticked
  // is made up for. An end at 1000 leaves 60 s at 940; at 1010 the result is -10, which hides the
  // overlay.
  StartBannerCountdown(PlayerStateManager::Instance().BannerRewardCdTime() - CommonUtil::GetTimeStamp());
}

void MainPanel::StartBannerCountdown(int64_t seconds) {
  // The old interval is stopped first. A refresh during a countdown would otherwise leave two of
  // them, taking off two seconds per second.
  SetInterval::Clear(Action::Of(this, &MainPanel::TickBannerCountdown));
  // Stored even when 0 or less, because OnFreeCoinsClick reads this field to decide whether the
  // button is open.
  bannerRewardCdTime = seconds;
  if (seconds <= 0) {
    if (countdownOverlay_) countdownOverlay_->SetActive(false);
    return;
  }
  if (countdownOverlay_) countdownOverlay_->SetActive(true);
  if (countdownText_) countdownText_->SetText(CommonUtil::GetMSTime(bannerRewardCdTime));
  SetInterval::Start(Action::Of(this, &MainPanel::TickBannerCountdown), 1.0f, true);
}

void MainPanel::TickBannerCountdown() {
  bannerRewardCdTime -= 1;
  // From 2 the first tick shows 1; the second reaches 0, stops the interval and hides the overlay,
  // so 0 is never drawn.
  if (bannerRewardCdTime <= 0) {
    SetInterval::Clear(Action::Of(this, &MainPanel::TickBannerCountdown));
    if (countdownOverlay_) countdownOverlay_->SetActive(false);
    return;
  }
  if (countdownText_) countdownText_->SetText(CommonUtil::GetMSTime(bannerRewardCdTime));
}

bool MainPanel::countdownShown() const { return countdownOverlay_ && countdownOverlay_->activeSelf(); }

// ---- Events ----

void MainPanel::OnCashOut(const BaseEvent&) {
  if (mailRedPoint_) mailRedPoint_->SetActive(true);
}

void MainPanel::OnAdReward(const BaseEvent& evt) {
  const RewardType* type = evt.Get<RewardType>();
  // The event carries the kind of reward. Other kinds, or an event without one, must not start the
  // free-coins cool-down.
  if (!type || *type != RewardType::COIN) return;
  // Saved as an absolute end time so that RefreshBannerCountdown can work out the rest later,
  // while the visible countdown starts at its full length.
  PlayerStateManager::Instance().SetBannerRewardCdTime(CommonUtil::GetTimeStamp() + Constant::AD_CD_TIME);
  StartBannerCountdown(Constant::AD_CD_TIME);
}

void MainPanel::OnSignReward(const BaseEvent&) { SetSignImage(true); }

void MainPanel::OnAdDisplaySuccess(const BaseEvent& evt) {
  // The same event comes for other placements; without this test their videos would request the
  // free-coins reward too.
  if (AdMananger::IsPlacement(evt, AdName::PellumoGame_FreeCoins))
    HttpManager::Instance().RequestAdBannerReward(RewardTypeSend::AD_REWARD);
}

void MainPanel::OnNetworkError(const BaseEvent&) {
  ModuleManager::Instance().HideAll();
  // The server did not know the stored token, which the pipeline then forgot: there is no
  // session left. It is rebuilt through the startup screen, whose chain registers again and
  // opens the hub afresh.
  if (PlayerStateManager::Instance().Token().empty()) {
    // The hub hides itself before the startup screen opens. While a token is still held, closing
    // the open panels is all that happens.
    Hide();
    ModuleManager::Instance().Show(ModuleType::LoginPanel, std::string(LoginPanel::kRebuildSession));
  }
}

void MainPanel::OnServerDayChanged() {
  // The server's new day reset the gift boxes, the ad limits and the sign-in: show its records.
  HttpManager& http = HttpManager::Instance();
  ShowCosts();
  const wire::ConfigData* config = http.ConfigData();
  if (mailRedPoint_) mailRedPoint_->SetActive(config && config->message_red == 1);
  SetSignImage(!http.IsShowSign());
  // Makes DailyGiftBoxComponent render again from the new day's records; it listens on the global
  // bus, not to HttpManager.
  GlobalDispatcher::Instance().DispatchEvent(EventType::UPDATE_GIFT);
  if (pager_) pager_->Refresh();
}

void MainPanel::OnPanelHidden(const BaseEvent& evt) {
  const ModuleType* hidden = evt.Get<ModuleType>();
  if (!hidden) return;
  // Only the screens the busy flag was raised for end it: another panel closing during the
  // enter-quiz transition must not let a second tap start a second game.
  if (*hidden == ModuleType::QuizPanelV_1_1_1 || *hidden == ModuleType::DollarWinPanel) status = 0;
  // A day not yet signed brings up the sign panel as soon as a quiz or dollar draw closes. Closing
  // any other panel, the sign panel included, does not, so it cannot reopen itself.
  if (HttpManager::Instance().IsShowSign() &&
      (*hidden == ModuleType::QuizPanelV_1_1_1 || *hidden == ModuleType::DollarWinPanel)) {
    ModuleManager::Instance().Show(ModuleType::SignPanel, {}, true);
  }
}

// ---- Animations ----

engine::Routine MainPanel::EnterQuiz() {
  // Blocks a second tap during the 1.5 s of the transition.
  status = 1;
  if (transition_) {
    // Scale, alpha and position are set anew because the previous run left the image at scale 7,
    // faded out and moved.
    transition_->SetLocalScale({2, 2});
    if (transitionGroup_) transitionGroup_->SetAlpha(1);
    transition_->SetAnchoredPosition({-188, -102});
    engine::tween::Move(transition_, {-167, -871}, 1.0f).SetEase(engine::Ease::kOutQuint);
  }
  // The waits equal the tween lengths: 1 s for the move, then 0.5 s for fading and growing. They
  // run without a transition node too, so the game starts after 1.5 s either way.
  co_await engine::WaitForSeconds(1.0f);
  if (transition_) {
    if (transitionGroup_) engine::tween::Fade(transitionGroup_, 0, 0.5f);
    engine::tween::Scale(transition_, {7, 7}, 0.5f);
  }
  co_await engine::WaitForSeconds(0.5f);
  // Cleared right before StartGame with no wait in between, so no tap can slip in.
  status = 0;
  QuizController::Instance().StartGame();
}

engine::Routine MainPanel::Breathe() {
  // Unbound on purpose: it loops for as long as the hub exists, also while the hub is covered.
  engine::Handle<engine::Node> button(teaserButton_);
  while (button) {
    // One breath takes 2 s: with an interpolation of 0.05 the button grows to 1.05 and then
    // shrinks to 0.95.
    engine::tween::Scale(button.Get(), {1 + interpolation, 1 + interpolation}, 1.0f);
    co_await engine::WaitForSeconds(1.0f);
    if (!button) break;
    engine::tween::Scale(button.Get(), {1 - interpolation, 1 - interpolation}, 1.0f);
    co_await engine::WaitForSeconds(1.0f);
  }
}

}  // namespace pellumo
