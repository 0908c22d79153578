/*
 * Shows the coin balance and its cash value, and opens the withdrawal screen on a tap. Enabling
 * draws the balance at once, while later events go through OnCoinEvent to the same Render, which
 * rolls the number instead. The amounts come from the shared configuration; the event supplies
 * just the figure for the toast. At most one roll is tracked, in roll_, and it has to end before
 * the label is written again.
 */
#include "hub/rewards/CoinComponent.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "core/util/CommonUtil.h"
#include "core/bus/EventDispatcher.h"
#include "core/panels/ModuleManager.h"
#include "core/panels/PopMessageUtil.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "engine/widgets/Button.h"
#include "protocol/HttpManager.h"

namespace pellumo {

std::string CoinComponent::CashText(long long coin, int rate, const std::string& unit) {
  if (rate <= 0) return "";
  // Exact decimal rounding: hundredths = coin * 100 / rate, halves to the even neighbour.
  const long long scaled = coin * 100;
  long long hundredths = scaled / rate;
  const long long rest = scaled % rate;
  // Comparing twice the remainder with the rate avoids floating point. With rate 1000, 1234 coins
  // give 123 rest 400, so 1.23; 1235 give 123 rest 500, a tie on an odd number, so 1.24; 1245 give
  // 124 rest 500, a tie on an even number, so it stays 1.24.
  if (rest * 2 > rate || (rest * 2 == rate && hundredths % 2 != 0)) ++hundredths;
  char value[48];
  // The fraction is padded to two digits: 105 hundredths print as 1.05, not 1.5.
  std::snprintf(value, sizeof value, "%lld.%02lld", hundredths / 100, hundredths % 100);
  return unit + " " + value;
}

void CoinComponent::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("coinText", coinText_);
  reader.ReadRef("cashGroup", cashGroup_);
  reader.ReadRef("cashText", cashText_);
  reader.ReadRef("button", button_);
  reader.Read("allowClick", allowClick);
}

void CoinComponent::OnEnable() {
  if (!button_) button_ = node()->GetComponent<engine::Button>();
  auto& http = HttpManager::Instance();
  listeners_.Listen(http, EventType::UPDATE_COIN, EventListener::Of(this, &CoinComponent::OnCoinEvent));
  listeners_.Listen(http, EventType::CONFIG, EventListener::Of(this, &CoinComponent::OnCoinEvent));
  listeners_.OnClick(button_, [this] { OnClick(); });
  // Drawn without rolling, which also picks up changes that arrived while the component was
  // disabled.
  Render(false, 0);
}

void CoinComponent::OnDisable() {
  listeners_.Release();
  roll_.Stop();
}

void CoinComponent::OnCoinEvent(const BaseEvent& evt) {
  // An event without an int payload counts as 0 added: the number still rolls, but no toast
  // appears.
  const int* added = evt.Get<int>();
  Render(true, added ? *added : 0);
}

void CoinComponent::Render(bool isEvent, int added) {
  auto& http = HttpManager::Instance();
  const wire::ConfigData* config = http.ConfigData();
  if (!config) return;
  if (added > 0) PopMessageUtil::Instance().ShowSimpleItem("+" + std::to_string(added), POPTYPE::normal, 1.5f);
  // With no coins the cash group is hidden, yet the balance label below is still updated.
  if (config->coin < 1) {
    if (cashGroup_) cashGroup_->SetActive(false);
  } else {
    const bool open = http.IsOpenWithdraw();
    // A rate of 0 or less converts nothing: the label keeps what it showed.
    if (open && cashText_ && config->rate.rate > 0)
      cashText_->SetText(CashText(config->coin, config->rate.rate, config->rate.unit));
    if (cashGroup_) cashGroup_->SetActive(open);
  }
  if (!coinText_) return;
  // Two rolls on one label would overwrite each other, and a leftover roll would overwrite a
  // directly set balance.
  roll_.Stop();
  if (isEvent) {
    // What the label shows now; an empty label (a roll through 0) counts as 0.
    const long long shown = std::strtoll(coinText_->text().c_str(), nullptr, 10);
    roll_ = CommonUtil::RollNumTextAni(coinText_, shown, config->coin);
  } else {
    coinText_->SetText(std::to_string(config->coin));
  }
}

void CoinComponent::OnClick() {
  if (allowClick && HttpManager::Instance().IsOpenWithdraw())
    ModuleManager::Instance().Show(ModuleType::CashOutPanel, {}, true);
}

}  // namespace pellumo
