// The withdrawal tiers (cached for the run) and the withdrawal itself.

#include "protocol/AnswerReader.h"
#include "protocol/HttpManager.h"

namespace pellumo {

// The tiers are posted for until one answer reads well; after that, requests are answered from
// cashOutListData_ without a post. A withdrawal is posted on each call, and its answer goes out as
// the CASH_OUT payload with no cached balance changed here.
void HttpManager::RequestCashOutList() {
  if (cashOutListData_) {
    ReturnFromCache(CmdEnum::CASH_OUT_LIST);
    return;
  }
  wire::CashOutListForm form;
  form.package_name = settings().packageName;
  Post(CmdEnum::CASH_OUT_LIST, std::move(form), Bind(&HttpManager::OnCashOutList), true);
}

bool HttpManager::OnCashOutList(const std::string& answer) {
  auto read = ReadAnswer<wire::CashOutList>(answer, CmdEnum::CASH_OUT_LIST);
  if (!read) return false;
  // Stored before the event, so that a listener reading the cache finds the tiers. A failed read
  // leaves the cache untouched.
  cashOutListData_ = std::move(read->data);
  DispatchEvent(EventType::CASH_OUT_LIST);
  return true;
}

void HttpManager::RequestCashOut(std::string_view account, std::string_view socialId, int amount, int cost) {
  wire::CashOutForm form;
  form.package_name = settings().packageName;
  form.paypal_account = std::string(account);
  form.whatapp_account = std::string(socialId);
  form.amount = amount;
  form.cost = cost;
  Post(CmdEnum::CASH_OUT, std::move(form), Bind(&HttpManager::OnCashOut), true);
}

bool HttpManager::OnCashOut(const std::string& answer) {
  auto read = ReadAnswer<wire::CashOut>(answer, CmdEnum::CASH_OUT);
  if (!read) return false;
  DispatchEvent(EventType::CASH_OUT, read->data);
  return true;
}

}  // namespace pellumo
