// Records of the quiz commands GAME_START, BALANCE_QUIZ, NEW_RECEIVE_REWARD and USE_LANTERN.
#pragma once

#include "protocol/wire/SendForm.h"
#include "protocol/wire/Shared.h"

namespace pellumo::wire {

struct QuizChoiceItem {
  int value = 0;  // the value sent as the answer
  std::string desc;
  bool operator==(const QuizChoiceItem&) const = default;
};
PELLUMO_WIRE_RECORD(QuizChoiceItem, value, desc);

struct QuizTopic {
  int question_id = 0;
  int difficulty = 0;     // 0 to 5 stars
  int question_type = 0;  // QuestionType: 1 text, 2 picture
  std::string desc;       // question text, or the caption of a picture question
  std::string image;      // picture name for picture questions
  std::vector<QuizChoiceItem> list;
  int answer = 0;         // value of the right choice
  bool operator==(const QuizTopic&) const = default;
};
PELLUMO_WIRE_RECORD(QuizTopic, question_id, difficulty, question_type, desc, image, list, answer);

// GAME_START sends a bare SendForm.
struct StartGameData {
  Energy energy;
  QuizTopic question;  // the first question
  bool operator==(const StartGameData&) const = default;
};
PELLUMO_WIRE_RECORD(StartGameData, energy, question);

struct StartGame {
  int code = 0;
  StartGameData data;
  bool operator==(const StartGame&) const = default;
};
PELLUMO_WIRE_RECORD(StartGame, code, data);

struct BalanceForm : SendForm {
  int question_id = 0;
  int choice_value = 0;  // -1 when the player left without choosing
  bool operator==(const BalanceForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(BalanceForm, SendForm, question_id, choice_value);

struct BalanceQuizData {
  int result_type = 0;    // 1 = right
  int question_coin = 0;  // coins this question pays
  int right_count = 0;    // right answers in this game so far
  int ad_multiple = 0;    // multiplier offered for watching the ad
  bool operator==(const BalanceQuizData&) const = default;
};
PELLUMO_WIRE_RECORD(BalanceQuizData, result_type, question_coin, right_count, ad_multiple);

struct BalanceQuiz {
  int code = 0;
  BalanceQuizData data;
  bool operator==(const BalanceQuiz&) const = default;
};
PELLUMO_WIRE_RECORD(BalanceQuiz, code, data);

struct ReceiveQuizRewardForm : SendForm {
  int is_watch_ad = 0;  // 1 when the multiplier ad was watched
  bool operator==(const ReceiveQuizRewardForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(ReceiveQuizRewardForm, SendForm, is_watch_ad);

struct NewReceiveQuizReward {
  int coin = 0;        // the new coin balance
  int add_coin = 0;    // coins just credited
  QuizTopic question;  // the next question; all defaults when the game has ended
  bool operator==(const NewReceiveQuizReward&) const = default;
};
PELLUMO_WIRE_RECORD(NewReceiveQuizReward, coin, add_coin, question);

struct NewReceiveQuizRewardData {
  int code = 0;
  NewReceiveQuizReward data;
  bool operator==(const NewReceiveQuizRewardData&) const = default;
};
PELLUMO_WIRE_RECORD(NewReceiveQuizRewardData, code, data);

struct UseLanternForm : SendForm {
  int use_type = 0;  // 0 = remove one wrong choice, 1 = reveal the right choice
  int question_id = 0;
  bool operator==(const UseLanternForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(UseLanternForm, SendForm, use_type, question_id);

struct UseLantern {
  int answer = 0;  // value of the right choice
  int prop = 0;    // lanterns left
  int use_type = 0;
  bool operator==(const UseLantern&) const = default;
};
PELLUMO_WIRE_RECORD(UseLantern, answer, prop, use_type);

struct UseLanternData {
  int code = 0;
  UseLantern data;
  bool operator==(const UseLanternData&) const = default;
};
PELLUMO_WIRE_RECORD(UseLanternData, code, data);

}  // namespace pellumo::wire
