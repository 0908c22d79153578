#pragma once

#include "core/bus/BaseEvent.h"
#include "core/bus/ListenerSet.h"
#include "modes/quiz/AnswerWatch.h"
#include "protocol/wire/QuizRecords.h"

namespace pellumo {

// Drives one quiz game at a time: starts it (GAME_START), hands each question to the quiz screen
// (QUIZ on the global bus), sends the player's final choice for judging (BALANCE_QUIZ), opens
// the answer result screen with the verdict, claims the reward (NEW_RECEIVE_REWARD), and then
// either goes on with the next question or ends the game. Claims made without the multiplier ad
// count toward the quiz interstitial, shown after every AdBannerConfig.quiz_showad_count-th one
// (while interstitials are switched on; with them off the next question follows at once).
//
// Error answers raise no event, so the controller watches each of its two in-game commands:
// after the server's error text has been closed it asks the player whether to send the same
// command again (OK) or to leave the game (close), which ends it back on the hub. A network
// failure, or the server's stale-game code, resets to the hub instead.
//
// Lives for the run; its listeners are registered by StartGame and removed when a game ends.
class QuizController {
 public:
  QuizController();
  static QuizController& Instance();

  // Texts of the retry question after an error answer.
  static constexpr const char* ANSWER_NOT_JUDGED =
      "Your answer could not be judged.\nOK sends it again, close ends the game.";
  static constexpr const char* REWARD_NOT_CLAIMED =
      "Your reward could not be claimed.\nOK claims it again, close ends the game.";

  // Registers the listeners (replacing those of an interrupted game) and sends GAME_START. The
  // caller has checked the energy.
  void StartGame();
  // Sends the final choice of the current question: a choice's value, or -1 when the player
  // leaves without choosing.
  void ChooseResult(int chooseValue);
  // Claims the verdict's coins; `isDouble` after the multiplier ad was watched.
  void ReceiveReward(bool isDouble);

  // The current question (the next one once a reward has been claimed).
  wire::QuizTopic topicInfo;
  // The verdict of the last judged answer.
  wire::BalanceQuizData balanceQuizInfo;
  // The last reward was claimed without the multiplier ad.
  bool needShowAD = false;
  // Claims without the multiplier ad since the game started or since the last interstitial.
  int playTime = 0;

  // True from StartGame until the game ends.
  bool IsPlaying() const { return playing_; }

 private:
  void AddListeners();
  void OnStartGame(const BaseEvent& evt);
  void OnBalanceQuiz(const BaseEvent& evt);
  void OnReceiveQuizReward(const BaseEvent& evt);
  void OnAdDisplay(const BaseEvent& evt);
  // Hides the quiz screens, brings the hub's card back and stops listening.
  void EndGame();
  void RaiseQuiz();
  // After an error answer: the retry question, whose OK runs `resend` and whose close leaves.
  void AskRetry(const char* message, void (QuizController::*resend)());
  void SendChoice();
  void SendClaim();

  bool playing_ = false;
  int lastChoice_ = -1;
  bool lastIsDouble_ = false;
  AnswerWatch watch_;
  ListenerSet listeners_;  // while a game is played
};

}  // namespace pellumo
