// The tour through the dollar draw: the list, the stake dialog and its success, the staking
// detail, the not-enough-coins dialog, then (with the embedded server's clock moved on) the
// waiting detail, the won result, the prize's withdrawal and the result after it, and a result
// of a ticket the house weight won.
#include <cmath>
#include <string>

#include "app/tour/TourSteps.h"
#include "core/state/PlayerStateManager.h"
#include "core/widgets/RecyclingListView.h"
#include "engine/scene/Node.h"
#include "engine/testing/TestDriver.h"
#include "modes/draw/DollarWinController.h"
#include "modes/draw/DollarWinItem.h"
#include "protocol/HttpManager.h"

namespace pellumo::tour {

namespace {

const std::string kList = "Main/UICanvas/DollarWinPanel/";
const std::string kDetail = "Main/UICanvas/DollarWinDetailPanel/";
const std::string kBet = "Main/UICanvas/DollarWinBetPanel/Card/";
const std::string kSuccess = "Main/UICanvas/DollarWinBetSuccessPanel/baseUI/";
const std::string kConfirm = "Main/UICanvas/DollarWinCashOutConfirmPanel/baseUI/";

bool Idle() { return HttpManager::Instance().InFlight() == 0; }

// Stakes entry `row`'s stake `stake` (0 to 2) through the stake dialog.
engine::Status Stake(Tour& t, int row, int stake) {
  if (auto s = t.driver().Tap(kList + "List/Content/" + std::to_string(row) + "/Button"); !s) return s;
  if (!Shown(ModuleType::DollarWinBetPanel)) return engine::Error{"the stake dialog did not open"};
  if (auto s = t.driver().Tap(kBet + "Items/Item" + std::to_string(stake)); !s) return s;
  if (auto s = t.driver().Tap(kBet + "ConfirmBtn"); !s) return s;
  t.WaitFor(Idle);
  t.Run(0.5f);
  return engine::Status::Ok();
}

// Moves the server's clock past ticket `id`'s next change and lets the client's countdown run
// out for it (the list is asked for again at 0).
engine::Status NextChange(Tour& t, int id) {
  DollarWinController& draw = DollarWinController::Instance();
  const wire::DollarWinItemData* ticket = draw.GetDataById(id);
  if (!ticket || ticket->id != id) return engine::Error{"no ticket " + std::to_string(id)};
  // The client counts its countdown in the tour's virtual seconds, which outrun the server's
  // real ones: a minute more makes sure the change is behind the server.
  if (!t.AdvanceServerClock(ticket->cd + 60)) return engine::Error{"the server's clock cannot be moved"};
  for (auto& kept : draw.data.list)
    if (kept.id == id) kept.cd = 1;
  t.Run(1.1f);
  t.WaitFor(Idle);
  t.Run(0.6f);
  t.WaitFor(Idle);
  t.Run(0.6f);
  return engine::Status::Ok();
}

// A returning player may still have ticket `id` (list entry `row`) waiting for its draw or drawn
// and not seen: its result is looked at and left with Continue, as a player would.
engine::Status ToStaking(Tour& t, int row, int id) {
  auto status = [id] {
    const wire::DollarWinItemData* ticket = DollarWinController::Instance().GetDataById(id);
    return ticket ? ticket->status : 0;
  };
  if (status() == 1)
    if (auto s = NextChange(t, id); !s) return s;
  if (status() != 2) return engine::Status::Ok();
  if (auto s = t.driver().Tap(kList + "List/Content/" + std::to_string(row) + "/Button"); !s) return s;
  t.WaitFor(Idle);
  t.Run(0.4f);
  if (auto s = t.driver().Tap(kDetail + "Result/Buttons/ContinueBtn"); !s) return s;
  t.WaitFor(Idle);
  t.Run(0.4f);
  if (auto s = t.driver().Tap(kDetail + "Header/BackBtn"); !s) return s;
  t.Run(0.4f);
  // The entry takes the ticket's next period at the countdown's next tick (a real second); a
  // tap before it would open the old result again.
  auto entryCurrent = [&t, row, &status] {
    engine::Node* node = t.driver().Find(kList + "List/Content/" + std::to_string(row));
    auto* entry = node ? node->GetComponent<DollarWinItem>() : nullptr;
    return entry && entry->status == status();
  };
  if (!t.WaitFor(entryCurrent)) return engine::Error{"the draw list kept a result after continuing"};
  return engine::Status::Ok();
}

}  // namespace

engine::Status DrawSteps(Tour& t) {
  ModuleManager::Instance().HideAll();
  t.Run(0.3f);
  // The hub's pager glides to the draw's page; the player taps it there.
  const std::string page = "Main/UICanvas/MainPanel/Body/Banner/Viewport/Content/DollarDraw";
  auto inView = [&t, &page] {
    auto center = t.driver().CenterOf(page);
    return center && std::abs(center.value().x) < 3;
  };
  for (int i = 0; i < 60 && !inView(); ++i) t.Run(0.5f);
  if (!inView()) return engine::Error{"the hub's draw page never came into view"};
  if (auto s = t.Shot("MainPanel", "MainPanel-draw-page"); !s) return s;
  if (auto s = t.driver().Tap(page); !s) return s;
  if (!t.WaitFor([] { return Shown(ModuleType::DollarWinPanel) && Idle(); })) return engine::Error{"no draw list"};
  t.Run(0.6f);
  for (int id : {1, 2})
    if (auto s = ToStaking(t, id - 1, id); !s) return s;
  if (auto s = t.Shot("DollarWinPanel"); !s) return s;

  // A stake on ticket 1, through the dialog.
  if (auto s = t.driver().Tap(kList + "List/Content/0/Button"); !s) return s;
  t.Run(0.3f);
  if (auto s = t.Shot("DollarWinBetPanel"); !s) return s;
  if (auto s = t.driver().Tap(kBet + "ConfirmBtn"); !s) return s;
  t.WaitFor(Idle);
  t.Run(0.5f);
  if (!Shown(ModuleType::DollarWinBetSuccessPanel)) return engine::Error{"the stake was not taken"};
  if (auto s = t.Shot("DollarWinBetSuccessPanel"); !s) return s;
  if (auto s = t.driver().Tap(kSuccess + "Buttons/OkBtn"); !s) return s;
  t.Run(0.5f);
  if (auto s = t.Shot("DollarWinDetailPanel", "DollarWinDetailPanel-staking"); !s) return s;

  // The top ticket's largest stake is more than the tour's player has.
  if (auto s = t.driver().Tap(kDetail + "Header/BackBtn"); !s) return s;
  t.Run(0.4f);
  // The top ticket is at the end of the list: scrolled into view, then tapped.
  if (auto* list = t.driver().Find(kList + "List")) {
    if (auto* view = list->GetComponent<RecyclingListView>()) view->SetCurrentIndex(5);
  }
  t.Run(0.3f);
  if (auto s = t.driver().Tap(kList + "List/Content/5/Button"); !s) return s;
  if (auto s = t.driver().Tap(kBet + "Items/Item2"); !s) return s;
  if (auto s = t.driver().Tap(kBet + "ConfirmBtn"); !s) return s;
  t.Run(0.5f);
  if (!Shown(ModuleType::DollarWinCoinNotEnoughPanel)) return engine::Error{"no not-enough-coins dialog"};
  if (auto s = t.Shot("DollarWinCoinNotEnoughPanel"); !s) return s;
  ModuleManager::Instance().Hide(ModuleType::DollarWinCoinNotEnoughPanel);
  ModuleManager::Instance().Hide(ModuleType::DollarWinDetailPanel);
  if (auto* list = t.driver().Find(kList + "List")) {
    if (auto* view = list->GetComponent<RecyclingListView>()) view->SetCurrentIndex(0);
  }
  t.Run(0.4f);

  // A stake on ticket 2, whose house weight will most likely be drawn.
  if (auto s = Stake(t, 1, 0); !s) return s;
  ModuleManager::Instance().Hide(ModuleType::DollarWinBetSuccessPanel);
  ModuleManager::Instance().Hide(ModuleType::DollarWinDetailPanel);
  t.Run(0.4f);

  // Ticket 1 closes, then is drawn: the tour's player is its only participant and wins.
  if (auto s = t.driver().Tap(kList + "List/Content/0/Button"); !s) return s;
  t.Run(0.3f);
  if (auto s = t.driver().Tap(kBet + "CloseBtn"); !s) return s;  // closing the dialog shows the detail
  t.Run(0.4f);
  if (auto s = NextChange(t, 1); !s) return s;
  if (auto s = t.Shot("DollarWinDetailPanel", "DollarWinDetailPanel-waiting"); !s) return s;
  if (auto s = NextChange(t, 1); !s) return s;
  if (auto s = t.Shot("DollarWinDetailPanel", "DollarWinDetailPanel-won"); !s) return s;

  // The prize withdrawn, with a linked social account.
  PlayerStateManager& state = PlayerStateManager::Instance();
  if (state.FBId() == 0) {
    state.SetFBId(10001);
    state.SetFBName("Tour Player");
    HttpManager::Instance().RequestLogin();
    t.WaitFor(Idle);
  }
  if (auto s = t.driver().Tap(kDetail + "Result/Buttons/WithdrawBtn"); !s) return s;
  t.Run(0.4f);
  for (const char* field : {"Content/Account1", "Content/Account2"})
    if (auto s = t.driver().TypeText(kConfirm + field, "tour.player@example.com"); !s) return s;
  t.Run(0.3f);
  if (auto s = t.Shot("DollarWinCashOutConfirmPanel"); !s) return s;
  if (auto s = t.driver().Tap(kConfirm + "Buttons/WithdrawBtn"); !s) return s;
  t.WaitFor(Idle);
  t.Run(0.5f);
  if (Shown(ModuleType::DollarWinCashOutConfirmPanel)) {
    // Refused (a returning player's withdrawal of today is under review already): the alert
    // says why, and the prize stays to be withdrawn later.
    ModuleManager::Instance().Hide(ModuleType::AlertPanel);
    ModuleManager::Instance().Hide(ModuleType::DollarWinCashOutConfirmPanel);
    t.Run(0.4f);
  } else {
    if (auto s = t.Shot("AlertPanel", "DollarWinWithdrawSubmitted"); !s) return s;
    ModuleManager::Instance().Hide(ModuleType::AlertPanel);
    t.Run(0.4f);
    if (auto s = t.Shot("DollarWinDetailPanel", "DollarWinDetailPanel-withdrawn"); !s) return s;
  }

  // Ticket 2, three hours on.
  if (auto s = t.driver().Tap(kDetail + "Header/BackBtn"); !s) return s;
  t.Run(0.4f);
  if (auto s = NextChange(t, 2); !s) return s;
  if (auto s = NextChange(t, 2); !s) return s;
  if (auto s = t.driver().Tap(kList + "List/Content/1/Button"); !s) return s;
  t.WaitFor(Idle);
  t.Run(0.5f);
  if (auto s = t.Shot("DollarWinDetailPanel", "DollarWinDetailPanel-drawn"); !s) return s;
  if (auto s = t.driver().Tap(kDetail + "Result/Buttons/ContinueBtn"); !s) return s;
  t.WaitFor(Idle);
  t.Run(0.4f);
  DollarWinController::Instance().ClosePanel();
  ModuleManager::Instance().HideAll();
  t.Run(0.4f);
  return engine::Status::Ok();
}

}  // namespace pellumo::tour
