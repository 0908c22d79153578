#pragma once

#include "core/panels/AppModule.h"
#include "engine/base/Signal.h"
#include "protocol/wire/QuizRecords.h"

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

namespace pellumo {

// The verdict on one answer (a BalanceQuizData payload) and its claim. A right verdict shows the
// win group: its coins, the multiplier ad ("Rewardx" + ad_multiple) and next; a wrong one the
// lose group: its coins and confirm, which also ends the game. Each verdict is claimed once
// (btnType leaves -1 at the first button); a failed multiplier ad gives the buttons back.
// QuizController hides the screen when the claim's answer arrives; after a watched ad it hides
// itself at once.
//
// Template (UI/QuizResultPanelV_1_1_1): the dialog frame with baseUI/Ribbon/Title and, in
// baseUI/Content, WinGroup (RewardText, WatchAdBtn/Label, NextBtn) and LoseGroup (RewardText,
// ConfirmBtn).
class QuizResultPanelV_1_1_1 : public AppModule {
 public:
  static constexpr const char* WIN_TITLE = "Correct!";
  static constexpr const char* LOSE_TITLE = "Wrong Answer";

  // Which button claimed this verdict: -1 none yet, 1 watch-ad, 2 next, 3 confirm.
  int btnType = -1;

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;

 private:
  void OnWatchAdClick();
  void OnNextClick();
  void OnConfirmClick();
  void OnAdDisplaySuccess(const BaseEvent& evt);
  void OnAdDisplayFail(const BaseEvent& evt);

  wire::BalanceQuizData verdict_;
  engine::Text* title_ = nullptr;
  engine::Node* winGroup_ = nullptr;
  engine::Node* loseGroup_ = nullptr;
  engine::Text* winRewardText_ = nullptr;
  engine::Text* loseRewardText_ = nullptr;
  engine::Text* watchAdText_ = nullptr;
  engine::Button* watchAdBtn_ = nullptr;
  engine::Button* nextBtn_ = nullptr;
  engine::Button* confirmBtn_ = nullptr;
};

}  // namespace pellumo
