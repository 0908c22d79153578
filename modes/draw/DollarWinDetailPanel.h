#pragma once

#include <vector>

#include "core/panels/AppModule.h"
#include "engine/routine/Routine.h"
#include "protocol/wire/DrawRecords.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace pellumo {

class RecyclingListView;

// The detail of one ticket, opened with the ticket (DollarWinItemData): the prize banner with
// the winners' ticker, and one of three groups by the ticket's status (the waiting and result
// groups need the controller's detail):
//   0 staking: the player's stake or "not participate", the stake button, the chance with its
//     bar and movable box, the staking countdown, the rules, and a withdraw group while the
//     ticket holds a won prize (win_id);
//   1 waiting: the countdown to the draw, the period's number, the player's stake, and the
//     participants;
//   2 result: the winner (or that nobody won: the draw fell on the sponsor's share), the
//     player's stake unless they won, withdraw while their win is not withdrawn, continue, and
//     the participants.
// RENDER_DOLLAR_ITEM of the shown ticket updates the countdowns and, when its status changed,
// asks for the detail again (and closes the stake dialog); FRESH_BET_DETAIL of the shown ticket
// renders it anew; SCENIC_LANTERN starts the ticker.
//
// Template field: initX (SCENICLANTERNINITX, 0). Children: see the template
// (UI/DollarWinDetailPanel).
class DollarWinDetailPanel : public AppModule {
 public:
  static constexpr float SCENICLANTERNSPEED = 150;  // ticker, layout units per second

  wire::DollarWinItemData info;  // the ticket shown
  int status = 0;                // the status last rendered
  int scenicLanternType = 0;     // 0 stopped, 1 running
  int scenicLanternIndex = 0;    // the next winner line
  int SCENICLANTERNINITX = 0;

  void Deserialize(engine::FieldReader& reader) override;
  // The participants the list holds.
  const std::vector<wire::DollarWinnerInfo>& participants() const { return participants_; }

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;
  void OnUpdate() override;

 private:
  void RenderGroups();
  void RenderStaking();
  void RenderWaiting(const wire::DollarWinDetail& detail);
  void RenderResult(const wire::DollarWinDetail& detail);
  void ShowParticipants(const wire::DollarWinDetail& detail, float top);
  void ReportShown();
  void NextTickerLine();

  void OnRenderItem(const BaseEvent& evt);
  void OnFreshDetail(const BaseEvent& evt);
  void OnScenicLantern(const BaseEvent& evt);
  void OnStakeClick();
  void OnChanceClick();
  void OnContinueClick();
  void OnWithdrawClick();

  engine::Button* backBtn_ = nullptr;
  engine::Text* prizeText_ = nullptr;
  engine::Text* tickerLine_ = nullptr;
  engine::Node* tickerHint_ = nullptr;
  // Staking.
  engine::Node* stakingGroup_ = nullptr;
  engine::Node* withdrawGroup_ = nullptr;
  engine::Button* stakingWithdrawBtn_ = nullptr;
  engine::Text* stakeText_ = nullptr;
  engine::Button* stakeBtn_ = nullptr;
  engine::Text* stakeBtnText_ = nullptr;
  engine::Text* chanceText_ = nullptr;
  engine::Image* chanceFill_ = nullptr;
  engine::Button* chanceBox_ = nullptr;
  engine::Text* stakingCdText_ = nullptr;
  engine::Text* rule1Text_ = nullptr;
  engine::Text* rule2Text_ = nullptr;
  // Waiting.
  engine::Node* waitingGroup_ = nullptr;
  engine::Text* waitingCdText_ = nullptr;
  engine::Text* periodsText_ = nullptr;
  engine::Text* waitingTipText_ = nullptr;
  // Result.
  engine::Node* resultGroup_ = nullptr;
  engine::Node* winnerBlock_ = nullptr;
  engine::Node* nobodyBlock_ = nullptr;
  engine::Image* winnerAvatar_ = nullptr;
  engine::Text* winnerNameText_ = nullptr;
  engine::Text* winnerCountryText_ = nullptr;
  engine::Text* winnerAmountText_ = nullptr;
  engine::Text* winnerTimeText_ = nullptr;
  engine::Text* nobodyTimeText_ = nullptr;
  engine::Node* wonMark_ = nullptr;
  engine::Node* selfStakeBlock_ = nullptr;
  engine::Text* selfStakeText_ = nullptr;
  engine::Button* resultWithdrawBtn_ = nullptr;
  engine::Node* withdrawnMark_ = nullptr;
  engine::Button* continueBtn_ = nullptr;
  // Participants.
  engine::Node* listNode_ = nullptr;
  RecyclingListView* list_ = nullptr;
  std::vector<wire::DollarWinnerInfo> participants_;
  engine::RoutineHandle winnerAvatarLoad_;
};

}  // namespace pellumo
