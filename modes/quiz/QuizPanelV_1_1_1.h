#pragma once

#include <array>
#include <utility>
#include <vector>

#include "core/panels/AppModule.h"
#include "engine/base/Signal.h"
#include "engine/routine/Routine.h"
#include "modes/quiz/AnswerWatch.h"
#include "modes/quiz/GameStatus.h"
#include "protocol/wire/QuizRecords.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

namespace pellumo {

class ChoiceItem;

// The screen a quiz game is played on: one question at a time (QUIZ from QuizController) with
// its difficulty stars, its text or picture and four choices. A pick shows at once whether it
// is right; a first wrong pick offers a revive (RebornPanel), and the final pick goes to
// QuizController::ChooseResult one second after it was shown. The lantern props remove a wrong
// choice (twice per question at most) or reveal the right one; the ad button earns lanterns;
// the back button leaves the game after a confirmation. There is no answer timer.
//
// Every control acts only while gameStatus is READY; between a pick and the next question's
// intro everything stays inert. An error answer to a lantern request gives the question back
// to the player once the server's text has been closed.
//
// Template (UI/QuizPanelV_1_1_1): TopBar/CloseBtn, TopBar/LanternGroup/Value, TopBar/CoinCounter
// (a coin counter that keeps itself up to date), Question/Stars/Star0..4, Question/TextGroup(/Text), Question/PictureGroup (a CanvasGroup) with
// Frame/Picture and Caption, Choices/Items (the choice group) with Choice0..3 (ChoiceItem),
// Props/RemoveBtn, RevealBtn (each with Cost/N, the lanterns it costs), AdBtn (with Cost/N, the
// lanterns one ad pays), HelpBtn, and Flash (a CanvasGroup over everything). The ad button with
// no lantern ads left today says so instead of playing an ad that could not pay.
class QuizPanelV_1_1_1 : public AppModule {
 public:
  static constexpr int kMaxRemoved = 2;  // wrong choices the remove prop may take per question

  // Lanterns the remove and the reveal props cost, as the server's configuration says.
  static int RemoveCost();
  static int RevealCost();

  GameStatus gameStatus = GameStatus::RESPONSE;
  int chooseValue = -1;
  bool isReborn = false;
  std::vector<int> withoutWrongAnswers;
  bool isFirst = true;
  int topicIndex = 0;

  const wire::QuizTopic& topic() const { return topic_; }
  ChoiceItem* choice(int index) const { return choices_[index]; }

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;

 private:
  void Wire(engine::Button* button, void (QuizPanelV_1_1_1::*handler)());
  void OnQuiz(const BaseEvent& evt);
  void OnChooseAnswer(const BaseEvent& evt);
  void OnReborn(const BaseEvent& evt);
  void OnUseLantern(const BaseEvent& evt);
  void OnUpdateLantern(const BaseEvent& evt);
  void OnAdDisplaySuccess(const BaseEvent& evt);

  void OnRemoveClick();
  void OnRevealClick();
  void OnAdClick();
  void OnHelpClick();
  void OnCloseClick();
  void OnConfirmLeave();
  void OnCancelLeave();
  void UseLantern(int useType);

  engine::Routine ChangeOver(wire::QuizTopic next);
  engine::Routine Intro();
  void DrawQuestion(const wire::QuizTopic& topic);
  void ResetQuestionState();
  // Shows the pick of chooseValue as right or wrong, with its flash, sound and vibration.
  void ShowPick();
  // One second after a pick: the revive offer, or the answer goes to the controller.
  void OnPickTimer();
  void RemoveOneWrongChoice(int answer);
  void RefreshLanterns();

  wire::QuizTopic topic_;
  bool pictureShown_ = false;
  engine::RoutineHandle questionRoutine_;
  AnswerWatch lanternWatch_;

  engine::Button* closeBtn_ = nullptr;
  engine::Button* removeBtn_ = nullptr;
  engine::Button* revealBtn_ = nullptr;
  engine::Button* adBtn_ = nullptr;
  engine::Button* helpBtn_ = nullptr;
  engine::Text* lanternText_ = nullptr;
  engine::Text* adRewardText_ = nullptr;
  engine::Text* counterText_ = nullptr;  // "Question N" on the card (optional)
  engine::Text* removeCostText_ = nullptr;
  engine::Text* revealCostText_ = nullptr;
  std::array<engine::Node*, 5> stars_{};
  engine::Node* textGroup_ = nullptr;
  engine::Text* questionText_ = nullptr;
  engine::Node* pictureNode_ = nullptr;
  engine::CanvasGroup* pictureGroup_ = nullptr;
  engine::Image* picture_ = nullptr;
  engine::Text* caption_ = nullptr;
  engine::Node* choiceGroup_ = nullptr;
  std::array<ChoiceItem*, 4> choices_{};
  engine::CanvasGroup* flash_ = nullptr;
};

}  // namespace pellumo
