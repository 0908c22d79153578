#pragma once

#include <string>

#include "core/bus/BaseEvent.h"
#include "engine/base/Signal.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "core/bus/ListenerSet.h"

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

namespace pellumo {

// The coin counter of the screens' top bars: the player's coins and, while withdrawals are open,
// their cash value ("$ 1.23"). Follows UPDATE_COIN and CONFIG on HttpManager while enabled: an
// update rolls the number from what it shows to the balance, and a positive UPDATE_COIN value
// (the coins just added) also shows the toast "+N". Without a player configuration it changes
// nothing. Tapping opens the withdrawal screen when `allowClick` and withdrawals are open.
//
// Template fields: coinText (Text of the balance), cashGroup (node shown with the cash value),
// cashText (Text of the cash value), button (Button; default the component's own node's),
// allowClick (false).
class CoinComponent : public engine::Component {
 public:
  // The cash text for `coin` coins at `rate` coins per unit: the unit, a space and the value
  // rounded to two decimals, halves to even ("$ 1.23"). Empty when `rate` is 0 or less.
  static std::string CashText(long long coin, int rate, const std::string& unit);

  bool allowClick = false;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnCoinEvent(const BaseEvent& evt);
  // Shows the balance; with `isEvent` the number rolls and `added` (> 0) is toasted.
  void Render(bool isEvent, int added);
  void OnClick();

  engine::Text* coinText_ = nullptr;
  engine::Node* cashGroup_ = nullptr;
  engine::Text* cashText_ = nullptr;
  engine::Button* button_ = nullptr;
  engine::RoutineHandle roll_;
  ListenerSet listeners_;  // while enabled
};

}  // namespace pellumo
