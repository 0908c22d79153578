#pragma once

#include <optional>
#include <vector>

#include "core/panels/AppModule.h"
#include "engine/base/Signal.h"
#include "protocol/wire/SignRecords.h"

namespace engine {
class Button;
}

namespace pellumo {

class SignItem;

// The sign-in week, a dialog opened with a server request (SIGN_CONFIG, answered from the cache
// once loaded): one day card per cached day in day order, and the sign button, grey when no day
// can be signed today. Signing opens SignRewardPanel with today's record and hides the week.
//
// Template children: baseUI/Content/Days/Day1 ... Day7 (SignItem), baseUI/Buttons/SignBtn,
// baseUI/CloseBtn. The number of day cards bounds the days shown.
class SignPanel : public AppModule {
 public:
  static constexpr int kDayCount = 7;
  static constexpr const char* kNothingToSign = "Do not sign in!";

  // The day that can be signed now (the last in day order with status 1), if any.
  const std::optional<wire::SignData>& TodaySign() const { return todaySign; }

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;
  // The request-first opening: listens for the answer and asks for the week.
  void AddEventListener() override;

 private:
  void OnClickSign();
  void OnClickClose();
  void OnSignReward(const BaseEvent& evt);

  std::vector<SignItem*> items_;
  engine::Button* signBtn_ = nullptr;
  engine::Button* closeBtn_ = nullptr;
  std::optional<wire::SignData> todaySign;
};

}  // namespace pellumo
