#pragma once

#include <array>

#include "core/panels/AppModule.h"
#include "engine/routine/Routine.h"
#include "protocol/wire/BattleRecords.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Node;
class Text;
}  // namespace engine

namespace pellumo {

class BattleReadyPlayerComponent;
class ChoiceItem;

// The battle screen and the turn of each question. Opened with the opponent's is_robot (0 for a
// person). For every question (QUIZ from BattleController):
//
//   intro, exactly 2 s: 0.5 s; the double-score badge drops onto the card (1 s) or a 1 s pause;
//   the choices grow in (0.5 s); then answering opens and the countdown ticks every second of
//   real time, the bar following smoothly.
//   The player answers by tapping a choice (CHOOSE_ANSWER) or with the lantern aid (3 lanterns,
//   the right answer); at 0 a player who has not answered sends -1. For a robot opponent the
//   client sends the robot's planned answer when the countdown reaches its thinking time.
//   Each answerResult (SHOW_RESULT) rolls that player's score and marks the choice; the result
//   with end 1, or the countdown at 0, closes the question: the right choice lights up and 1.5 s
//   later (after the fade-out, except on the last question) readyToGo goes to the server.
//
// The opponent's mark shows on a choice before the player has answered without making that
// choice inert: the player may still pick it.
//
// Template (UI/BattlePanel): TopBar/CloseBtn, TopBar/LanternGroup/Value, Players/Self and
// Players/Other (BattleReadyPlayerComponent, each with a Score text), Players/Countdown/Bar (a
// filled Image), Players/Countdown/Number, Question/Number (rich text), Question/Stars/Star0..4,
// Question/TextGroup/Text, Question/PictureGroup (CanvasGroup) with Frame/Picture and Caption,
// Choices/Items/Choice0..3 (ChoiceItem), AidBtn, DoubleScore/Badge.
class BattlePanel : public AppModule {
 public:
  static constexpr int kAidCost = 3;

  // The turn state of the current question.
  bool allowQuiz = false;
  int chooseValue = -1;
  int otherChooseValue = -1;
  int cd = 0;
  int robotLevel = 0;
  int robotThinkTime = -1;
  bool startUpdateCD = false;
  float animCD = 0;
  bool showResult = false;

  ChoiceItem* choice(int index) const { return choices_[static_cast<size_t>(index)]; }
  // The entry showing `value`, or null.
  ChoiceItem* ChoiceOf(int value) const;
  engine::Node* doubleScoreBadge() const { return badge_; }
  engine::Text* selfScore() const { return selfScore_; }
  engine::Text* otherScore() const { return otherScore_; }
  // True while the intro or the closing sequence of a question runs.
  bool sequenceRunning() const;

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;
  void OnUpdate() override;

 private:
  void ResetTurn();
  void OnQuiz(const BaseEvent& evt);
  void OnChooseAnswer(const BaseEvent& evt);
  void OnShowResult(const BaseEvent& evt);
  void OnAbandon(const BaseEvent& evt);
  void OnCloseClick();
  void OnAidClick();

  void DrawQuestion(const wire::TopicInfo& topic);
  engine::Routine Intro();
  void OpenQuestion();
  void Tick();
  void StopCountdown();
  void MarkOwn(int value);
  void MarkOther(int value, bool changeColor);
  void CloseQuestion();
  engine::Routine Closing();
  void RefreshLanterns();
  static void Roll(engine::Text* score, int to);

  wire::TopicInfo topic_;
  bool pictureShown_ = false;
  bool otherAnswered_ = false;  // the opponent's result for this question has arrived
  engine::RoutineHandle sequence_;

  engine::Button* closeBtn_ = nullptr;
  engine::Button* aidBtn_ = nullptr;
  engine::Text* lanternText_ = nullptr;
  BattleReadyPlayerComponent* selfCard_ = nullptr;
  BattleReadyPlayerComponent* otherCard_ = nullptr;
  engine::Text* selfScore_ = nullptr;
  engine::Text* otherScore_ = nullptr;
  engine::Image* bar_ = nullptr;
  engine::Text* cdText_ = nullptr;
  engine::Text* numberText_ = nullptr;
  std::array<engine::Node*, 5> stars_{};
  engine::Node* textGroup_ = nullptr;
  engine::Text* questionText_ = nullptr;
  engine::Node* pictureNode_ = nullptr;
  engine::CanvasGroup* pictureGroup_ = nullptr;
  engine::Image* picture_ = nullptr;
  engine::Text* caption_ = nullptr;
  engine::Node* choiceGroup_ = nullptr;
  std::array<ChoiceItem*, 4> choices_{};
  engine::Node* badge_ = nullptr;
};

}  // namespace pellumo
