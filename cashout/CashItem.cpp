/*
 * Shows one withdrawal tier and passes a tap on it to its owner. SetData keeps its own copy of the
 * tier, and OnCashOutClick reads that copy, so the caller's record need not outlive the call.
 */
#include "cashout/CashItem.h"

#include "core/hostcalls/NativeCallUtil.h"
#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"

namespace pellumo {

std::string CashItem::MoneyText(const wire::CashOutItem& item) { return item.unit + std::to_string(item.cash / 100); }

void CashItem::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("moneyText", moneyText_);
  reader.ReadRef("coinText", coinText_);
  reader.ReadRef("button", button_);
}

void CashItem::OnEnable() {
  // A button set by the template wins; the node's own is only the fallback.
  if (!button_) button_ = node()->GetComponent<engine::Button>();
  listeners_.OnClick(button_, [this] { OnCashOutClick(); });
}

// Pairs with OnEnable, which registers the click again each time the slot is enabled.
void CashItem::OnDisable() { listeners_.Release(); }

void CashItem::SetData(const wire::CashOutItem* item) {
  if (!item) {
    data_.reset();
    node()->SetActive(false);
    return;
  }
  data_ = *item;
  node()->SetActive(true);
  if (coinText_) coinText_->SetText(std::to_string(item->cost) + " Coins");
  if (moneyText_) moneyText_->SetText(MoneyText(*item));
}

void CashItem::OnCashOutClick() {
  if (!data_) return;
  NativeCallUtil::Instance().ReportEvent(Category::Withdraw, EventName::ga_withdraw_click, ReportEventType::tab,
                                         ReportValue(data_->cash / 100));
  // The callback is optional, and calling an empty std::function would throw.
  if (onChosen) onChosen(*data_);
}

}  // namespace pellumo
