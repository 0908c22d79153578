/*
 * Holds the dollar draw's state and turns player actions into server requests, whose answers
 * update that state and then reach the screens as bus events or newly shown panels. The request
 * callbacks go through Instance(), so they capture no controller pointer. State is stored before
 * events go out, because the listening panels read it back from here while they render. A
 * one-second tick lowers the tickets' countdowns and fetches a new list when one runs out.
 */
#include "modes/draw/DollarWinController.h"

#include <algorithm>

#include "core/boot/Debug.h"
#include "core/boot/SetTimeout.h"
#include "core/boot/SingletonInstance.h"
#include "core/bus/EventDispatcher.h"
#include "core/hostcalls/AnalyticsEnums.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/ModuleManager.h"
#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "modes/draw/DollarWinDetailPanel.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {

// Indexed by choiceIndex for the analytics id; a choice past the third is reported with an empty
// id.
constexpr const char* kStakeNames[] = {"low", "mid", "high"};

// The analytics way of a ticket: dollarWinChoiceId1 to dollarWinChoiceId6.
WayType ChoiceWay(int id) {
  // Ids count from 1 and the enum values are consecutive, so id 3 gives dollarWinChoiceId1 + 2.
  // The clamp sends an id outside the range to the nearest end: 9 is reported as choice 6.
  return static_cast<WayType>(static_cast<int>(WayType::dollarWinChoiceId1) + std::clamp(id, 1, 6) - 1);
}

bool Shown(ModuleType type) { return ModuleManager::Instance().ModuleIsShow(type); }

void Announce(EventType type, const wire::DollarWinItemData& ticket) {
  GlobalDispatcher::Instance().DispatchEvent(type, ticket);
}

}  // namespace

DollarWinController& DollarWinController::Instance() { return SingletonInstance<DollarWinController>::Instance(); }

void DollarWinController::OpenDollarWinPanel() {
  ReqDollarWinList();
  ReqWinnerList();
}

void DollarWinController::ReqDollarWinList() {
  // Stopped before asking, so no tick runs on the old list while the answer is on its way. The
  // answer starts the countdown again in OnGetDollarWinList.
  StopCountdown();
  HttpManager::Instance().RequestDollarWinList([](const wire::DollarWin& list) { Instance().OnGetDollarWinList(list); });
}

void DollarWinController::ReqWinnerList() {
  // An answer without lines leaves the list empty, so the next call asks again.
  if (!winnerList.empty()) return;
  HttpManager::Instance().RequestDollarWinnerList(
      [](const wire::DollarWinnerList& list) { Instance().GetWinnerList(list); });
}

void DollarWinController::OnGetDollarWinList(const wire::DollarWin& list) {
  data = list;
  StartCountdown();
  // A list screen that is only now opening gets no ticket events; the loop below serves one
  // already on show.
  if (!Shown(ModuleType::DollarWinPanel)) {
    ModuleManager::Instance().Show(ModuleType::DollarWinPanel);
    return;
  }
  // Copies: a listener may ask for the list again, which replaces it.
  const std::vector<wire::DollarWinItemData> tickets = data.list;
  // The detail panel takes over the ticket on FRESH_BET_DETAIL but leaves its own status field
  // alone, so the RENDER_DOLLAR_ITEM that follows can still reveal a changed status and make it
  // ask for a new detail.
  for (const auto& ticket : tickets) {
    Announce(EventType::FRESH_BET_DETAIL, ticket);
    Announce(EventType::RENDER_DOLLAR_ITEM, ticket);
  }
}

void DollarWinController::GetWinnerList(const wire::DollarWinnerList& list) {
  winnerList = list.list;
  GlobalDispatcher::Instance().DispatchEvent(EventType::SCENIC_LANTERN);
}

void DollarWinController::ReqDollarWinDetailData(int id, int period) {
  HttpManager::Instance().RequestDollarWinDetail(
      id, period, [](const wire::DollarWinDetail& detail) { Instance().GetDollarWinDetailData(detail); });
}

void DollarWinController::GetDollarWinDetailData(const wire::DollarWinDetail& detail) {
  // Stored before the panel is told or shown, because its rendering fetches the detail through
  // GetDetailData.
  detailData = detail;
  const wire::DollarWinItemData* ticket = GetDataById(detail.tickets_id);
  if (!ticket) return;
  if (Shown(ModuleType::DollarWinDetailPanel)) {
    Announce(EventType::FRESH_BET_DETAIL, *ticket);
  } else {
    ModuleManager::Instance().Show(ModuleType::DollarWinDetailPanel, *ticket);
  }
}

const wire::DollarWinItemData* DollarWinController::GetDataById(int id) const {
  for (const auto& ticket : data.list)
    if (ticket.id == id) return &ticket;
  // The fallback suits reading and display. Code that changes a ticket goes through Find, which
  // has no fallback, so an unknown id cannot alter the first ticket.
  return data.list.empty() ? nullptr : &data.list.front();
}

std::vector<int> DollarWinController::GetBetList(int id) const {
  const wire::DollarWinItemData* ticket = GetDataById(id);
  return ticket ? ticket->bet_coins : std::vector<int>{};
}

const wire::DollarWinDetail* DollarWinController::GetDetailData(int) const {
  return detailData ? &*detailData : nullptr;
}

std::string DollarWinController::GetWinnerByIndex(int index) const {
  if (winnerList.empty()) return "";
  const int count = static_cast<int>(winnerList.size());
  return winnerList[static_cast<size_t>(((index % count) + count) % count)];
}

// Each outcome sets betSuccessCoin before UpdateBetListItemData can read it: 0 when nothing is
// staked, the stake's size when a request goes out. An unknown id works on the first ticket, since
// the lookup falls back to it.
void DollarWinController::Bet(int id, int choiceIndex) {
  const wire::DollarWinItemData* found = GetDataById(id);
  if (!found) return;
  // A copy, because the panels and requests below may replace the list the pointer leads into.
  const wire::DollarWinItemData ticket = *found;
  if (choiceIndex < 0) {
    betSuccessCoin = 0;
    UpdateBetListItemData(ticket);
    return;
  }
  if (choiceIndex >= static_cast<int>(ticket.bet_coins.size())) {
    Debug::LogError("DollarWinController: ticket " + std::to_string(id) + " offers no stake " + std::to_string(choiceIndex));
    return;
  }
  const int stake = ticket.bet_coins[static_cast<size_t>(choiceIndex)];
  const wire::ConfigData* config = HttpManager::Instance().ConfigData();
  // A missing config counts as too few coins. A balance equal to the stake is enough: 100 coins
  // cover a stake of 100, 99 do not.
  if (!config || config->coin < stake) {
    betSuccessCoin = 0;
    UpdateBetListItemData(ticket);
    ModuleManager::Instance().Show(ModuleType::DollarWinCoinNotEnoughPanel);
    return;
  }
  betSuccessCoin = stake;
  HttpManager::Instance().RequestBetDollarWin(
      ticket.id, stake, [](const wire::DollarWinItemData& answer) { Instance().OnBetAnswer(answer); });
  // The way form, with the stake's word as its value: "type=task&way=<ticket>&id=low".
  NativeCallUtil::Instance().ReportEvent(
      CommonUtil::ToDescription(Category::Pellumoball), CommonUtil::ToDescription(EventName::ga_game_ball_coin_click),
      "type=" + CommonUtil::ToDescription(ReportEventType::task) + "&way=" + CommonUtil::ToDescription(ChoiceWay(ticket.id)) +
          "&id=" + (choiceIndex < 3 ? kStakeNames[choiceIndex] : ""));
}

void DollarWinController::OnBetAnswer(const wire::DollarWinItemData& ticket) {
  // The kept ticket is replaced first, so a panel that looks it up during the refresh finds the
  // new stake.
  UpdateData(ticket);
  UpdateBetListItemData(ticket);
}

void DollarWinController::UpdateData(const wire::DollarWinItemData& ticket) {
  if (wire::DollarWinItemData* kept = Find(ticket.id)) *kept = ticket;
}

// Closes off each way out of the stake dialog. The success message is shown last, after the detail
// has been opened or refreshed, and only while betSuccessCoin is above 0.
void DollarWinController::UpdateBetListItemData(const wire::DollarWinItemData& ticket) {
  ModuleManager& panels = ModuleManager::Instance();
  panels.Hide(ModuleType::DollarWinBetPanel);
  if (Shown(ModuleType::DollarWinDetailPanel)) {
    Announce(EventType::FRESH_BET_DETAIL, ticket);
  } else {
    panels.Show(ModuleType::DollarWinDetailPanel, ticket);
  }
  if (betSuccessCoin > 0) panels.Show(ModuleType::DollarWinBetSuccessPanel, betSuccessCoin);
}

// Two marks, because the detail panel offers withdrawal in two places: is_withdraw swaps the
// result group's button for the withdrawn mark, and win_id 0 hides the staking group's withdraw
// block. Both are set before the event that makes the panel render again.
void DollarWinController::UpdateWithDraw(int id) {
  if (detailData) detailData->is_withdraw = 1;
  wire::DollarWinItemData* ticket = Find(id);
  if (!ticket) return;
  ticket->win_id = 0;
  Announce(EventType::FRESH_BET_DETAIL, *ticket);
}

void DollarWinController::UpdateCD() {
  for (auto& ticket : data.list) {
    // Tickets with status 2 have no running countdown; they are neither lowered nor announced.
    if (ticket.status == 2) continue;
    ticket.cd -= 1;
    const wire::DollarWinItemData copy = ticket;
    Announce(EventType::RENDER_DOLLAR_ITEM, copy);
    // The first ticket to run out ends the tick. With countdowns 5, 1 and 9, the first two become
    // 4 and 0, the list is requested, and the third stays at 9 until the answer replaces it.
    // Returning at once also keeps the loop off a list that the answer may have replaced.
    if (copy.cd <= 0) {
      ReqDollarWinList();
      return;
    }
  }
}

void DollarWinController::ClosePanel() {
  StopCountdown();
  ModuleManager::Instance().Hide(ModuleType::DollarWinPanel);
}

void DollarWinController::Continue(int id) {
  HttpManager::Instance().RequestDollarWinContinue(
      id, [](const wire::DollarWinItemData& ticket) { Instance().OnContinueAnswer(ticket); });
}

void DollarWinController::OnContinueAnswer(const wire::DollarWinItemData& ticket) {
  // Must come before the branch below, since Bet looks the ticket up again by id and shows what it
  // finds.
  UpdateData(ticket);
  // The detail that continued moves on with its ticket: the countdown's next tick must not take
  // the new status for a change of the period's own, ask for the detail once more under the
  // loading cover and close a stake dialog the player has just opened.
  if (Shown(ModuleType::DollarWinDetailPanel)) {
    auto* detail = ModuleManager::Instance().Get<DollarWinDetailPanel>(ModuleType::DollarWinDetailPanel);
    if (detail && detail->info.id == ticket.id) detail->status = ticket.status;
  }
  if (ticket.status != 0) {
    ReqDollarWinDetailData(ticket.id, ticket.period);
  } else {
    // Back in a staking period: the detail shows its staking group, no success message.
    Bet(ticket.id, -1);
  }
}

void DollarWinController::WithDraw(const wire::DollarWinItemData& ticket, const std::string& paypalAccount,
                                   const std::string& facebookId, std::function<void()> onSubmitted) {
  HttpManager::Instance().RequestDollarWinWithDraw(
      ticket.win_id, paypalAccount, facebookId,
      [onSubmitted = std::move(onSubmitted)](const wire::DollarWinWithDraw& answer) {
        // The caller's hook runs first, then the alert, then the marking. The ticket to mark comes
        // from the answer, so the callback does not hold on to the `ticket` reference.
        if (onSubmitted) onSubmitted();
        ModuleManager::Instance().Show(ModuleType::AlertPanel, std::string(Constant::CASH_OUT_SUCCESS));
        Instance().UpdateWithDraw(answer.tickets_id);
      });
}

bool DollarWinController::countdownRunning() const {
  // The timer is identified by object and method, so this must build the same Action as
  // StartCountdown; the cast is there only because this method is const.
  return SetInterval::IsPending(Action::Of(const_cast<DollarWinController*>(this), &DollarWinController::UpdateCD));
}

void DollarWinController::StartCountdown() {
  SetInterval::Start(Action::Of(this, &DollarWinController::UpdateCD), 1.0f, true);
}

void DollarWinController::StopCountdown() { SetInterval::Clear(Action::Of(this, &DollarWinController::UpdateCD)); }

wire::DollarWinItemData* DollarWinController::Find(int id) {
  for (auto& ticket : data.list)
    if (ticket.id == id) return &ticket;
  return nullptr;
}

}  // namespace pellumo
