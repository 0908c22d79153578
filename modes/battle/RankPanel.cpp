/*
 * Shows the leaderboard from the rank data cached in HttpManager. AddEventListener requests the
 * ranks, while OnShow draws what the cache holds, first the own row and then the list. The list
 * view gets only a row count and fills its rows through OnInitializeItem, which reads the cache
 * again instead of keeping a copy.
 */
#include "modes/battle/RankPanel.h"

#include "core/hostcalls/AnalyticsEnums.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/ModuleManager.h"
#include "core/widgets/RecyclingListView.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "modes/battle/RankItem.h"
#include "protocol/HttpManager.h"

namespace pellumo {

RankPanel::RankPanel() { cmdEnum = CmdEnum::RANK; }

void RankPanel::OnAwake() {
  AppModule::OnAwake();
  closeBtn_ = Part<engine::Button>("Header/CloseBtn");
  list_ = Part<RecyclingListView>("Card/List");
  self_ = Part<RankItem>("Card/Self");
  if (auto* hintText = Part<engine::Text>("Card/Hint/Text")) hint_ = hintText->node()->parent();
  // Set here so that it is in place before OnShow calls Init.
  if (list_) list_->onInitializeItem = [this](engine::Node* item, int index) { OnInitializeItem(item, index); };
}

void RankPanel::AddEventListener() {
  AppModule::AddEventListener();
  HttpManager::Instance().RequestRank();
}

void RankPanel::OnShow() {
  AppModule::OnShow();
  listeners.OnClick(closeBtn_, [this] { Hide(); });
  AdMananger::Instance().HideAd(AdName::PellumoGame_fightnative, AdType::pkhome_card);
  NativeCallUtil::Instance().ReportEvent(Category::ShopPage, EventName::ga_pv, ReportEventType::pv);
  HttpManager& http = HttpManager::Instance();
  wire::RankData* rank = http.RankData();
  // The hint needs data as well as a short list: with no rank data it stays hidden.
  if (hint_) hint_->SetActive(rank && static_cast<int>(rank->list.size()) < kHintBelowRows);
  if (!rank) return;
  // A player who has never battled has no rank yet: the list shows where a new player starts.
  if (rank->self.dan.dan == 0 && rank->self.dan.star == 0) {
    if (const wire::ConfigData* config = http.ConfigData()) rank->self.name = config->user_name;
    // Written into the cached record itself, so a later show of the same data finds tier 1 with
    // one star and skips this step.
    rank->self.dan = {1, 1};
  }
  if (self_) self_->SetInfo(rank->self, false);
  if (!list_) return;
  // An empty list is cleared so that no rows from an earlier show remain; Init is called only with
  // at least one row.
  if (rank->list.empty()) {
    list_->Clear();
  } else {
    list_->Init(static_cast<int>(rank->list.size()));
  }
}

void RankPanel::OnHide() {
  AppModule::OnHide();
  // The battle start screen's card comes back; opened from the hub, the hub keeps its own.
  if (ModuleManager::Instance().ModuleIsShow(ModuleType::BattleStartPanel))
    AdMananger::Instance().ShowAd(AdName::PellumoGame_fightnative, AdType::pkhome_card, false, false);
}

void RankPanel::OnInitializeItem(engine::Node* item, int index) {
  const wire::RankData* rank = HttpManager::Instance().RankData();
  auto* row = item->GetComponent<RankItem>();
  // The cached list may have changed since Init was given its size, so the index is checked
  // against the present one.
  if (!rank || !row || index < 0 || index >= static_cast<int>(rank->list.size())) return;
  row->SetInfo(rank->list[static_cast<size_t>(index)], true);
}

}  // namespace pellumo
