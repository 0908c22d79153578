#pragma once

#include "core/panels/AppModule.h"
#include "engine/base/Signal.h"
#include "protocol/wire/SignRecords.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace pellumo {

class SignRewardItem;

// The reward dialog of today's sign-in, opened by SignPanel with today's SignData: today's
// reward and tomorrow's (day 1 after day 7) in two rows of two slots, a multiplier button that
// claims the reward times the day's ad_mutiple after a rewarded ad, and a close button that
// claims the plain reward. The dialog hides itself before the plain claim, and when the
// claim's answer (SIGN_REWARD) arrives.
//
// Template children: baseUI/Content/Today/rewardItem1, rewardItem2 and
// baseUI/Content/Tomorrow/rewardItem1, rewardItem2 (SignRewardItem), baseUI/Buttons/MultipleBtn
// with its label MultipleBtn/Multiple, baseUI/CloseBtn, and optionally baseUI/Buttons/ClaimBtn,
// a visible button that does what closing does.
class SignRewardPanel : public AppModule {
 public:
  const wire::SignData& TodaySign() const { return todaySign; }

 protected:
  void OnAwake() override;
  void OnShow() override;

 private:
  struct Row {
    SignRewardItem* first = nullptr;
    SignRewardItem* second = nullptr;
  };
  static void Fill(const Row& row, const wire::SignData& day);
  void OnClickMultiple();
  void OnClickClose();
  void OnSignReward(const BaseEvent& evt);
  void OnAdCallback(const BaseEvent& evt);

  Row today_, tomorrow_;
  engine::Button* multipleBtn_ = nullptr;
  engine::Text* multipleText_ = nullptr;
  engine::Button* closeBtn_ = nullptr;
  engine::Button* claimBtn_ = nullptr;  // optional: claims the plain reward as closing does
  wire::SignData todaySign;
};

}  // namespace pellumo
