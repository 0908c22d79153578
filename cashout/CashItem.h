#pragma once

#include <functional>
#include <optional>

#include "core/bus/ListenerSet.h"
#include "engine/scene/Component.h"
#include "protocol/wire/CashOutRecords.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace pellumo {

// One tier slot of the withdrawal screen: the price as cost + " Coins", the money as the unit
// and the whole number of cash / 100 (hundredths are cut: 150 shows as 1). A slot without a tier
// is hidden. A tap reports the choice and hands the tier to the screen (onChosen).
//
// Template fields: moneyText, coinText (Text), button (Button; default its own node's).
class CashItem : public engine::Component {
 public:
  void SetData(const wire::CashOutItem* item);
  void OnCashOutClick();

  // The whole-number money text of a tier: "$5" for cash 500 and unit "$".
  static std::string MoneyText(const wire::CashOutItem& item);

  std::function<void(const wire::CashOutItem&)> onChosen;
  const std::optional<wire::CashOutItem>& data() const { return data_; }

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Text* moneyText_ = nullptr;
  engine::Text* coinText_ = nullptr;
  engine::Button* button_ = nullptr;
  std::optional<wire::CashOutItem> data_;
  ListenerSet listeners_;
};

}  // namespace pellumo
