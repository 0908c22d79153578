#pragma once

#include "core/panels/AppModule.h"
#include "protocol/wire/BattleRecords.h"

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

namespace pellumo {

class DanComponent;

// The end of a battle, opened with its BalanceInfo: the win or lose title, the final score, the
// rank badge animating to the new rank, and after a win the turning light, the coins won and
// the streak ("N win", from two wins in a row). The buttons come only once the rank animation has
// ended (SHOW_BATTLE_RESULT_BUTTON): collect after a win, play again otherwise; both lead back
// to the battle start screen.
//
// Template (UI/BattleResultPanel): Title (Image), Light (Image), Dan (DanComponent), Score,
// RewardGroup/Text, StreakGroup/Text, ReceiveBtn, PlayAgainBtn.
class BattleResultPanel : public AppModule {
 public:
  static constexpr float kLightDegreesPerSecond = 100;
  static constexpr const char* kWinTitle = "battle_result_win_title";
  static constexpr const char* kLoseTitle = "battle_result_lose_title";

  const wire::BalanceInfo& info() const { return info_; }
  DanComponent* dan() const { return dan_; }

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;
  void OnUpdate() override;

 private:
  void OnShowButtons(const BaseEvent& evt);
  bool Won() const { return info_.is_win == 1; }

  wire::BalanceInfo info_;
  engine::Image* title_ = nullptr;
  engine::Node* light_ = nullptr;
  DanComponent* dan_ = nullptr;
  engine::Text* scoreText_ = nullptr;
  engine::Node* rewardGroup_ = nullptr;
  engine::Text* rewardText_ = nullptr;
  engine::Node* streakGroup_ = nullptr;
  engine::Text* streakText_ = nullptr;
  engine::Button* receiveBtn_ = nullptr;
  engine::Button* playAgainBtn_ = nullptr;
};

}  // namespace pellumo
