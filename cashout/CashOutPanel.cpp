/*
 * Fills a fixed row of slots from the server's tier list and leads a choice on to the
 * confirmation. OnAwake collects the slots once and gives each a callback. AddEventListener
 * requests the list, and OnShow then reads it from HttpManager through SetCashOutList. A tap
 * travels from CashItem through onChosen to OnChosen, which swaps the panels.
 */
#include "cashout/CashOutPanel.h"

#include "cashout/CashItem.h"
#include "core/boot/Debug.h"
#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/AlertData.h"
#include "core/panels/ModuleManager.h"
#include "core/util/Constant.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "protocol/HttpManager.h"

namespace pellumo {

CashOutPanel::CashOutPanel() { cmdEnum = CmdEnum::CASH_OUT_LIST; }

void CashOutPanel::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("closeBtn", closeBtn_);
  reader.ReadRef("tiers", tiers_);
}

void CashOutPanel::OnAwake() {
  AppModule::OnAwake();
  if (!closeBtn_ || !tiers_) {
    Debug::LogError("CashOutPanel on " + node()->Path() + ": closeBtn and tiers are required");
    // Leaves slots_ empty, so SetCashOutList later has nothing to fill.
    return;
  }
  tiers_->GetComponentsInChildren(slots_, true);
  for (CashItem* slot : slots_) slot->onChosen = [this](const wire::CashOutItem& item) { OnChosen(item); };
}

void CashOutPanel::AddEventListener() {
  AppModule::AddEventListener();
  HttpManager::Instance().RequestCashOutList();
}

void CashOutPanel::OnShow() {
  AppModule::OnShow();
  listeners.OnClick(closeBtn_, [this] { OnClose(); });
  auto& ads = AdMananger::Instance();
  ads.HideAd(AdName::PellumoGame_Homepage, AdType::main_card);
  ads.ShowAd(AdName::PellumoGame_Withdraw, AdType::common_card, false, false);
  NativeCallUtil::Instance().ReportEvent(Category::Withdraw, EventName::ga_pv, ReportEventType::pv);
  SetCashOutList();
}

void CashOutPanel::SetCashOutList() {
  const wire::CashOutListData* list = HttpManager::Instance().CashOutListData();
  // Without a list the slots keep what they showed before.
  if (!list) return;
  if (list->issuing_country == 0) {
    AlertData alert;
    alert.msg = Constant::ISSUING_COUNTRY;
    // Both ways out of the alert lead to OnClose, so this screen does not stay open behind it.
    alert.onOK = Action([this] { OnClose(); });
    alert.onClose = Action([this] { OnClose(); });
    ModuleManager::Instance().Show(ModuleType::AlertPanel, alert);
  } else if (list->can_pop == 1) {
    ModuleManager::Instance().Show(ModuleType::CashOutSuccessPanel);
  }
  const auto& tiers = list->withdraw_coin_list;
  // Three tiers in five slots give slots 3 and 4 null, which hides them. The pointers into the
  // list are used only during the call, since each slot copies its tier.
  for (size_t i = 0; i < slots_.size(); ++i) slots_[i]->SetData(i < tiers.size() ? &tiers[i] : nullptr);
}

// Does not touch the ads: CashOutConfirmPanel hides the withdrawal card when it shows.
void CashOutPanel::OnChosen(const wire::CashOutItem& item) {
  Hide();
  ModuleManager::Instance().Show(ModuleType::CashOutConfirmPanel, item);
}

void CashOutPanel::OnClose() {
  auto& ads = AdMananger::Instance();
  ads.HideAd(AdName::PellumoGame_Withdraw, AdType::common_card);
  if (!ModuleManager::Instance().ModuleIsShow(ModuleType::SlotPanel))
    ads.ShowAd(AdName::PellumoGame_Homepage, AdType::main_card, false, false);
  Hide();
}

}  // namespace pellumo
