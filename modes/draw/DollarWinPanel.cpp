/*
 * Shows the controller's tickets in a recycling list and swaps the hub's card ad out while it is
 * open. OnAwake looks up the parts once and installs the fill callback, which must be in place
 * before OnShow calls Init with the ticket count. Each fill reads the controller's list afresh, so
 * the panel holds no copy of the tickets.
 */
#include "modes/draw/DollarWinPanel.h"

#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/hostcalls/AnalyticsEnums.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/widgets/RecyclingListView.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "modes/draw/DollarWinController.h"
#include "modes/draw/DollarWinItem.h"

namespace pellumo {

void DollarWinPanel::OnAwake() {
  AppModule::OnAwake();
  backBtn_ = Part<engine::Button>("Header/BackBtn");
  list_ = Part<RecyclingListView>("List");
  if (list_) list_->onInitializeItem = [this](engine::Node* item, int index) { OnInitializeItem(item, index); };
}

void DollarWinPanel::OnShow() {
  AppModule::OnShow();
  listeners.OnClick(backBtn_, [] { DollarWinController::Instance().ClosePanel(); });
  const auto& tickets = DollarWinController::Instance().GetList();
  if (list_) {
    // An empty list is cleared explicitly, so entries from an earlier showing don't stay.
    if (tickets.empty()) {
      list_->Clear();
    } else {
      list_->Init(static_cast<int>(tickets.size()));
    }
  }
  NativeCallUtil::Instance().ReportEvent(Category::PellumoPage, EventName::ga_game_ball_click, ReportEventType::tab);
  AdMananger::Instance().HideAd(AdName::PellumoGame_Homepage, AdType::main_card);
}

void DollarWinPanel::OnHide() {
  AppModule::OnHide();
  AdMananger::Instance().ShowAd(AdName::PellumoGame_Homepage, AdType::main_card, false, false);
}

void DollarWinPanel::OnInitializeItem(engine::Node* item, int index) {
  auto* entry = item->GetComponent<DollarWinItem>();
  const auto& tickets = DollarWinController::Instance().GetList();
  // The list may have changed since Init was given its size, so the index is checked against the
  // current size before use.
  if (!entry || index < 0 || index >= static_cast<int>(tickets.size())) return;
  entry->SetInfo(tickets[static_cast<size_t>(index)]);
}

}  // namespace pellumo
