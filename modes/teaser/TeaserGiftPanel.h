#pragma once

#include "core/panels/AppModule.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace pellumo {

// The gift dialog, after every teaserGiftGap-th rewarded level: three equal gift boxes, each
// offering lanterns for a rewarded ad (the server decides how many, "teaser_gift_lantern"), and
// a skip button that does not react for its first two seconds while its text fades in.
//
// Template parts: skipBtn, skipBtn/skipText, Image/gift0, Image/gift1, Image/gift2.
class TeaserGiftPanel : public AppModule {
 public:
  static constexpr float kSkipWaitSeconds = 2;
  static constexpr float kSkipFadeSeconds = 1;

 protected:
  void OnAwake() override;
  void OnShow() override;

 private:
  void OnGiftClick();
  void OnSkipClick();
  void OnAdDisplaySuccess(const BaseEvent& evt);

  engine::Button* skipBtn_ = nullptr;
  engine::Text* skipText_ = nullptr;
  engine::Button* gifts_[3] = {nullptr, nullptr, nullptr};
};

}  // namespace pellumo
