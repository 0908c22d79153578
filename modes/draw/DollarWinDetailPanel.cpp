/*
 * Shows one ticket as a staking, waiting or result view, and keeps that view current from bus
 * events. `info` is the ticket being drawn, while the controller supplies the detail with
 * participants and winner. RenderGroups picks the view and runs on show and on each
 * FRESH_BET_DETAIL for this ticket; the one-second RENDER_DOLLAR_ITEM only rewrites a countdown
 * text, unless the status changed, in which case a new detail is requested. Separately, OnUpdate
 * scrolls the winners' ticker, taking the next line whenever one has left the strip.
 */
#include "modes/draw/DollarWinDetailPanel.h"

#include "core/bus/EventDispatcher.h"
#include "core/hostcalls/AnalyticsEnums.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/ModuleManager.h"
#include "core/widgets/RecyclingListView.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "modes/draw/DollarWinController.h"
#include "modes/draw/DollarWinnerItem.h"
#include "modes/draw/DrawTexts.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {

// Each ticker line enters here and moves left.
constexpr float kTickerStartX = 600;
// Where the participants list begins, below the top edge: under the waiting group, and under
// the result's winner with and without the player's own stake block.
constexpr float kListTopWaiting = 600;
constexpr float kListTopWon = 740;
constexpr float kListTopResult = 780;
// The chance box travels over a bar of this width, centred.
constexpr float kChanceBarWidth = 330;

void Report(Category category, EventName name, ReportEventType type) {
  NativeCallUtil::Instance().ReportEvent(category, name, type);
}

// This and the SetShown helpers skip null, so the render methods need no check of their own for a
// part that was not found.
void SetText(engine::Text* text, const std::string& value) {
  if (text) text->SetText(value);
}

void SetShown(engine::Node* node, bool shown) {
  if (node) node->SetActive(shown);
}

void SetShown(engine::Component* part, bool shown) {
  if (part) part->node()->SetActive(shown);
}

}  // namespace

void DollarWinDetailPanel::Deserialize(engine::FieldReader& reader) {
  AppModule::Deserialize(reader);
  // The ticker's left limit: OnUpdate changes lines once a line's full width has passed this x.
  reader.Read("initX", SCENICLANTERNINITX);
}

void DollarWinDetailPanel::OnAwake() {
  AppModule::OnAwake();
  backBtn_ = Part<engine::Button>("Header/BackBtn");
  prizeText_ = Part<engine::Text>("Banner/PrizeText");
  tickerLine_ = Part<engine::Text>("Ticker/Mask/Line");
  tickerHint_ = node()->Find("Ticker/Hint");

  stakingGroup_ = node()->Find("Staking");
  withdrawGroup_ = node()->Find("Staking/WithdrawGroup");
  stakingWithdrawBtn_ = Part<engine::Button>("Staking/WithdrawGroup/WithdrawBtn");
  stakeText_ = Part<engine::Text>("Staking/StakeCard/StakeText");
  stakeBtn_ = Part<engine::Button>("Staking/StakeCard/StakeBtn");
  stakeBtnText_ = Part<engine::Text>("Staking/StakeCard/StakeBtn/Label");
  chanceText_ = Part<engine::Text>("Staking/StakeCard/Chance/Box/Text");
  chanceFill_ = Part<engine::Image>("Staking/StakeCard/Chance/Bar/Fill");
  chanceBox_ = Part<engine::Button>("Staking/StakeCard/Chance/Box");
  stakingCdText_ = Part<engine::Text>("Staking/StakeCard/Countdown/Text");
  rule1Text_ = Part<engine::Text>("Staking/Rules/Rule1");
  rule2Text_ = Part<engine::Text>("Staking/Rules/Rule2");

  waitingGroup_ = node()->Find("Waiting");
  waitingCdText_ = Part<engine::Text>("Waiting/Card/Countdown/Text");
  periodsText_ = Part<engine::Text>("Waiting/Card/Periods");
  waitingTipText_ = Part<engine::Text>("Waiting/Card/Tip");

  resultGroup_ = node()->Find("Result");
  winnerBlock_ = node()->Find("Result/Winner");
  nobodyBlock_ = node()->Find("Result/Nobody");
  winnerAvatar_ = Part<engine::Image>("Result/Winner/Avatar");
  winnerNameText_ = Part<engine::Text>("Result/Winner/Name");
  winnerCountryText_ = Part<engine::Text>("Result/Winner/Country");
  winnerAmountText_ = Part<engine::Text>("Result/Winner/Amount");
  winnerTimeText_ = Part<engine::Text>("Result/Winner/Time");
  wonMark_ = node()->Find("Result/Winner/WonMark");
  nobodyTimeText_ = Part<engine::Text>("Result/Nobody/Time");
  selfStakeBlock_ = node()->Find("Result/SelfStake");
  selfStakeText_ = Part<engine::Text>("Result/SelfStake/Value");
  resultWithdrawBtn_ = Part<engine::Button>("Result/Buttons/WithdrawBtn");
  withdrawnMark_ = node()->Find("Result/Buttons/Withdrawn");
  continueBtn_ = Part<engine::Button>("Result/Buttons/ContinueBtn");

  listNode_ = node()->Find("Participants");
  list_ = Part<RecyclingListView>("Participants");
  if (list_) {
    // The list asks for rows by index while it lays out or scrolls, and the row is filled from
    // participants_ at that moment. The bounds check drops an index that no longer fits the
    // current participants.
    list_->onInitializeItem = [this](engine::Node* item, int index) {
      auto* row = item->GetComponent<DollarWinnerItem>();
      if (row && index >= 0 && index < static_cast<int>(participants_.size()))
        row->SetInfo(participants_[static_cast<size_t>(index)]);
    };
  }
}

void DollarWinDetailPanel::OnShow() {
  AppModule::OnShow();
  // Without a ticket in the panel's data, the previous `info` stays.
  if (const auto* ticket = DataAs<wire::DollarWinItemData>()) info = *ticket;
  SetText(prizeText_, DrawTexts::Win(info.bouns_unit, info.bouns));
  // Set to match the ticket just taken, so the first countdown event does not look like a status
  // change and request the detail again.
  status = info.status;
  RenderGroups();
  if (tickerLine_) {
    // The ticker re-enters from the right on each show. A line left from an earlier show is used
    // again; a new one is taken only when the text is empty.
    tickerLine_->node()->SetAnchoredPosition({kTickerStartX, tickerLine_->node()->anchoredPosition().y});
    if (tickerLine_->text().empty()) NextTickerLine();
  }
  scenicLanternType = 1;

  listeners.OnClick(backBtn_, [this] { Hide(); });
  listeners.OnClick(stakeBtn_, [this] { OnStakeClick(); });
  listeners.OnClick(chanceBox_, [this] { OnChanceClick(); });
  listeners.OnClick(continueBtn_, [this] { OnContinueClick(); });
  listeners.OnClick(stakingWithdrawBtn_, [this] { OnWithdrawClick(); });
  listeners.OnClick(resultWithdrawBtn_, [this] { OnWithdrawClick(); });
  auto& bus = GlobalDispatcher::Instance();
  listeners.Listen(bus, EventType::RENDER_DOLLAR_ITEM, EventListener::Of(this, &DollarWinDetailPanel::OnRenderItem));
  listeners.Listen(bus, EventType::FRESH_BET_DETAIL, EventListener::Of(this, &DollarWinDetailPanel::OnFreshDetail));
  listeners.Listen(bus, EventType::SCENIC_LANTERN, EventListener::Of(this, &DollarWinDetailPanel::OnScenicLantern));
  ReportShown();
}

void DollarWinDetailPanel::OnHide() {
  AppModule::OnHide();
  // Stops the scrolling and any avatar load still running, so neither works on for a hidden panel.
  scenicLanternType = 0;
  winnerAvatarLoad_.Stop();
}

// The view decides the event. While waiting, the value is 1 with a stake and 2 without; for a
// result it is 1 for a win and 2 otherwise, which includes having no detail yet. Other statuses
// report nothing.
void DollarWinDetailPanel::ReportShown() {
  auto& report = NativeCallUtil::Instance();
  if (info.status == 0) {
    report.ReportEvent(Category::Balldetail, EventName::ga_game_detail_ball_impression, ReportEventType::pv);
  } else if (info.status == 1) {
    report.ReportEvent(Category::waitingpage, EventName::ga_game_detail_waitting_impression, ReportEventType::pv,
                       ReportValue(info.use_coins > 0 ? 1 : 2));
  } else if (info.status == 2) {
    const wire::DollarWinDetail* detail = DollarWinController::Instance().GetDetailData(info.id);
    report.ReportEvent(Category::rewardpage, EventName::ga_game_detail_reward_impression, ReportEventType::pv,
                       ReportValue(detail && detail->is_win > 0 ? 1 : 2));
  }
}

// Hides everything first, so at most one group is visible afterwards. With status 1 or 2 and no
// matching detail, all groups stay hidden until the detail arrives and the controller's
// FRESH_BET_DETAIL leads back here.
void DollarWinDetailPanel::RenderGroups() {
  SetShown(stakingGroup_, false);
  SetShown(waitingGroup_, false);
  SetShown(resultGroup_, false);
  SetShown(listNode_, false);
  // The controller keeps the latest detail of any ticket; another ticket's would show the wrong
  // participants and winner until this ticket's arrives, so it counts as none.
  const wire::DollarWinDetail* detail = DollarWinController::Instance().GetDetailData(info.id);
  if (detail && detail->tickets_id != info.id) detail = nullptr;
  switch (info.status) {
    case 0:
      RenderStaking();
      break;
    case 1:
      if (detail) RenderWaiting(*detail);
      break;
    case 2:
      if (detail) RenderResult(*detail);
      break;
    default:
      break;
  }
}

void DollarWinDetailPanel::RenderStaking() {
  SetShown(stakingGroup_, true);
  // A prize not yet withdrawn keeps its ticket's win_id above 0, so it can still be claimed during
  // a later staking period.
  SetShown(withdrawGroup_, info.win_id > 0);
  if (info.use_coins <= 0) {
    SetText(stakeText_, "you did <color=#ED0505><size=32>not participate</size></color> in the event");
    SetText(stakeBtnText_, "Bet to promote");
  } else {
    SetText(stakeText_, "you have bet <color=#FFB504><size=40>" + std::to_string(info.use_coins) + "</size></color> coins");
    SetText(stakeBtnText_, "Continue to bet");
  }
  SetText(chanceText_, DrawTexts::Chance(info.probably) + DrawTexts::ChanceLevel(info.probably));
  // `probably` is in thousandths: 250 fills a quarter of the bar.
  if (chanceFill_) chanceFill_->SetFillAmount(static_cast<float>(info.probably) / 1000.0f);
  if (chanceBox_) {
    engine::Node* box = chanceBox_->node();
    // Maps 0 to 1000 onto the bar's width around its centre: 0 gives -165, 500 gives 0 and 1000
    // gives 165; 250 gives 82.5 - 165 = -82.5.
    const float x = static_cast<float>(info.probably) * kChanceBarWidth / 1000.0f - kChanceBarWidth / 2;
    box->SetAnchoredPosition({x, box->anchoredPosition().y});
  }
  SetText(stakingCdText_, DrawTexts::Countdown(info.cd));
  SetText(rule1Text_, "1. " + info.bouns_unit + std::to_string(info.bouns) + " added for your cash balance");
  std::string round;
  // Ticket ids count from 1 and the round texts from 0, so ticket 2 reads entry 1. Without the
  // config, or with an id beyond its entries, the text stays empty and the rule ends after
  // "Every".
  if (const wire::AdBannerConfig* ad = HttpManager::Instance().AdBannerConfig();
      ad && info.id >= 1 && info.id <= static_cast<int>(ad->dollarWinTimePerRound.size()))
    round = ad->dollarWinTimePerRound[static_cast<size_t>(info.id - 1)];
  SetText(rule2Text_, "Winner randomly chosen and announced daily Every " + round);
}

// Only the participants come from the detail; countdown, period and stake come from `info`, the
// ticket itself.
void DollarWinDetailPanel::RenderWaiting(const wire::DollarWinDetail& detail) {
  SetShown(waitingGroup_, true);
  ShowParticipants(detail, kListTopWaiting);
  SetText(waitingCdText_, DrawTexts::Countdown(info.cd));
  SetText(periodsText_, "Number of periods:" + std::to_string(info.period));
  if (info.use_coins <= 0) {
    SetText(waitingTipText_, "You don't participate in the event");
  } else {
    SetText(waitingTipText_,
            "You bet <color=#FFCB4C><size=40>" + std::to_string(info.use_coins) + "</size></color> coins in this Event");
  }
}

void DollarWinDetailPanel::RenderResult(const wire::DollarWinDetail& detail) {
  SetShown(resultGroup_, true);
  const bool won = detail.is_win == 1;
  // The button and the withdrawn mark exclude each other, and both are hidden when the player did
  // not win. UpdateWithDraw moves from the first to the second by setting is_withdraw.
  SetShown(resultWithdrawBtn_, won && detail.is_withdraw == 0);
  SetShown(withdrawnMark_, won && detail.is_withdraw != 0);
  // An empty winner: the draw fell on the sponsor's share and nobody won.
  const bool nobody = detail.win_user.name.empty();
  SetShown(winnerBlock_, !nobody);
  SetShown(nobodyBlock_, nobody);
  SetShown(wonMark_, won);
  if (nobody) {
    // The winner block is hidden here, so a load begun for an earlier winner has nothing left to
    // fill.
    winnerAvatarLoad_.Stop();
    SetText(nobodyTimeText_, "Drawing Time: " + detail.win_user.time);
  } else {
    // The load's handle is kept in winnerAvatarLoad_, so that OnHide or a later result without a
    // winner can stop it.
    ShowDrawAvatar(detail.win_user.avatar, winnerAvatar_, winnerAvatarLoad_);
    SetText(winnerNameText_, "Name: " + detail.win_user.name);
    // The server may not know a country; the line then stays away rather than say nothing.
    SetShown(winnerCountryText_, !detail.win_user.country_code.empty());
    SetText(winnerCountryText_, "Country: " + detail.win_user.country_code);
    SetText(winnerAmountText_, "The bet amount: " + std::to_string(detail.win_user.use_coins));
    SetText(winnerTimeText_, "Drawing Time: " + detail.win_user.time);
  }
  SetText(selfStakeText_, std::to_string(info.use_coins));
  SetShown(selfStakeBlock_, !won);
  // A winner does not see the own-stake block, so the list moves up into its place: it begins at
  // 740 instead of 780.
  ShowParticipants(detail, won ? kListTopWon : kListTopResult);
}

void DollarWinDetailPanel::ShowParticipants(const wire::DollarWinDetail& detail, float top) {
  SetShown(listNode_, true);
  // The top offset is negative going down from the parent's upper edge: a `top` of 600 becomes
  // -600. The x offset is passed back unchanged.
  if (listNode_) listNode_->SetOffsetMax({listNode_->offsetMax().x, -top});
  // Filled before Init, because the row callback reads participants_ by index.
  participants_ = detail.join_user;
  if (!list_) return;
  // An empty list is cleared explicitly, so rows of the previous detail do not remain.
  if (participants_.empty()) {
    list_->Clear();
  } else {
    list_->Init(static_cast<int>(participants_.size()));
  }
}

void DollarWinDetailPanel::OnUpdate() {
  AppModule::OnUpdate();
  if (scenicLanternType != 1 || !tickerLine_ || isHide) return;
  engine::Node* line = tickerLine_->node();
  engine::Vec2 at = line->anchoredPosition();
  at.x -= SCENICLANTERNSPEED * engine::Engine::Get().time().deltaTime;
  if (at.x <= static_cast<float>(SCENICLANTERNINITX) - line->size().x) {
    NextTickerLine();
    // Changes the local position, which is written back below; the new line therefore starts at
    // the right edge in this same frame.
    at.x = kTickerStartX;
  }
  line->SetAnchoredPosition(at);
}

void DollarWinDetailPanel::NextTickerLine() {
  if (!tickerLine_) return;
  tickerLine_->SetText(DollarWinController::Instance().GetWinnerByIndex(scenicLanternIndex));
  // Grows without wrapping here, as GetWinnerByIndex wraps it. It also advances while there are no
  // lines.
  ++scenicLanternIndex;
  // Must follow SetText: the width is measured from the new text, and OnUpdate uses it to tell
  // when the line is out of view.
  tickerLine_->node()->SetWidth(tickerLine_->PreferredSize().x);
  // Before anyone has won, the strip says what it is for rather than stay empty.
  SetShown(tickerHint_, tickerLine_->text().empty());
}

void DollarWinDetailPanel::OnRenderItem(const BaseEvent& evt) {
  const auto* ticket = evt.Get<wire::DollarWinItemData>();
  if (!ticket || ticket->id != info.id) return;
  // Compared with `status`, not info.status, because OnFreshDetail may already have put the new
  // status into `info`.
  if (ticket->status != status) {
    // Recorded before the request, so the ticks that arrive while the answer is pending do not ask
    // again.
    status = ticket->status;
    DollarWinController::Instance().ReqDollarWinDetailData(ticket->id, ticket->period);
    ModuleManager::Instance().Hide(ModuleType::DollarWinBetPanel);
  }
  // Only the text of the current view's countdown is written, so a tick does not rebuild the
  // participants list. Status 2 has no countdown to write.
  if (ticket->status == 1) SetText(waitingCdText_, DrawTexts::Countdown(ticket->cd));
  if (ticket->status == 0) SetText(stakingCdText_, DrawTexts::Countdown(ticket->cd));
}

void DollarWinDetailPanel::OnFreshDetail(const BaseEvent& evt) {
  const auto* ticket = evt.Get<wire::DollarWinItemData>();
  if (!ticket || ticket->id != info.id) return;
  // Leaves `status` as it is; OnRenderItem relies on that to notice a change and fetch the
  // matching detail.
  info = *ticket;
  RenderGroups();
}

void DollarWinDetailPanel::OnScenicLantern(const BaseEvent&) {
  // Replaces the current line at once, at whatever position the ticker has reached, so lines that
  // have just loaded take the hint's place without waiting for a full pass.
  NextTickerLine();
  scenicLanternType = 1;
}

void DollarWinDetailPanel::OnStakeClick() {
  Report(Category::Balldetail,
         info.use_coins <= 0 ? EventName::ga_game_detail_ball_betpromote_click : EventName::ga_game_detail_ball_bet_click,
         ReportEventType::tab);
  ModuleManager::Instance().Show(ModuleType::DollarWinBetPanel, info.id);
}

void DollarWinDetailPanel::OnChanceClick() {
  Report(Category::Balldetail, EventName::ga_game_detail_ball_promote_click, ReportEventType::tab);
  // Opens the same stake dialog as the stake button; only the reported event differs.
  ModuleManager::Instance().Show(ModuleType::DollarWinBetPanel, info.id);
}

void DollarWinDetailPanel::OnContinueClick() {
  // The panel itself does not change here. The controller's OnContinueAnswer later updates
  // `status` and leads to a fresh render, or to a request for the new period's detail.
  DollarWinController::Instance().Continue(info.id);
  Report(Category::rewardpage, EventName::ga_game_detail_reward_continue_click, ReportEventType::tab);
}

// Serves the withdraw buttons of both the staking and the result group. The confirmation panel
// receives the whole ticket, as the withdrawal needs its win_id.
void DollarWinDetailPanel::OnWithdrawClick() {
  ModuleManager::Instance().Show(ModuleType::DollarWinCashOutConfirmPanel, info);
  Report(Category::rewardpage, EventName::ga_game_detail_reward_withdraw_click, ReportEventType::tab);
}

}  // namespace pellumo
