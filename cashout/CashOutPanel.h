#pragma once

#include <vector>

#include "core/panels/AppModule.h"
#include "protocol/wire/CashOutRecords.h"

namespace engine {
class Button;
}  // namespace engine

namespace pellumo {

class CashItem;

// The withdrawal screen: the server's tiers in the screen's slots (a shorter list hides the
// surplus slots, a longer one shows only as many as there are slots). Opened with a server
// request: it sends CASH_OUT_LIST (answered from the cache after the first success) and appears
// on its success. A country where withdrawals are not offered gets the alert "Unpublished
// Country", whose buttons close the screen; otherwise `can_pop` 1 opens the sharing invitation
// over it. Choosing a tier hides the screen and opens the confirmation with it.
//
// While shown, the withdrawal card replaces the home card; closing brings the home card back
// unless the slot machine is showing.
//
// Template fields: closeBtn (Button), tiers (the node whose CashItem children are the slots, in
// order).
class CashOutPanel : public AppModule {
 public:
  CashOutPanel();

  void SetCashOutList();
  void OnClose();
  // The slots, in order.
  const std::vector<CashItem*>& slots() const { return slots_; }

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnAwake() override;
  void OnShow() override;
  void AddEventListener() override;

 private:
  void OnChosen(const wire::CashOutItem& item);

  engine::Button* closeBtn_ = nullptr;
  engine::Node* tiers_ = nullptr;
  std::vector<CashItem*> slots_;
};

}  // namespace pellumo
