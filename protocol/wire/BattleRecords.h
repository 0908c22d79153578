// Records of a battle: the HTTPS command BATTLE_MATCH, and the payloads of the Socket.IO events
// that the client and the battle server exchange (one JSON object per event, keys in the order
// below).
#pragma once

#include "protocol/wire/QuizRecords.h"
#include "protocol/wire/SendForm.h"
#include "protocol/wire/Shared.h"

namespace pellumo::wire {

struct BattleMatchForm : SendForm {
  int scene = 0;  // 0 = a free match, else the scene_type of a gold scene
  bool operator==(const BattleMatchForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(BattleMatchForm, SendForm, scene);

struct BattleMatch {
  int coin = 0;            // the coin balance after the entry fee
  std::string session_id;  // the player's battle session id for the socket session
  bool operator==(const BattleMatch&) const = default;
};
PELLUMO_WIRE_RECORD(BattleMatch, coin, session_id);

struct BattleMatchData {
  int code = 0;
  BattleMatch data;
  bool operator==(const BattleMatchData&) const = default;
};
PELLUMO_WIRE_RECORD(BattleMatchData, code, data);

// Socket event texts, client to server.
inline constexpr const char* kEventMatching = "matching";
inline constexpr const char* kEventReady = "readyToGo";
inline constexpr const char* kEventAnswer = "answerQuestion";
inline constexpr const char* kEventAbandon = "abandonBattle";
// Server to client.
inline constexpr const char* kEventTest = "test";
inline constexpr const char* kEventMatchOver = "matchOver";
inline constexpr const char* kEventQuestion = "sendQuestion";
inline constexpr const char* kEventAnswerResult = "answerResult";
inline constexpr const char* kEventBattleResult = "battleResult";
inline constexpr const char* kEventBusinessError = "businessError";

// One seat of a room as a client sees it.
struct Player {
  std::string session_id;
  std::string name;
  Dan dan;
  std::string avatar;  // "", a built-in avatar name, or an image URL
  int is_robot = 0;    // 0 = a person; N >= 1 = a robot of level N
  bool operator==(const Player&) const = default;
};
PELLUMO_WIRE_RECORD(Player, session_id, name, dan, avatar, is_robot);

// "matchOver"
struct MatchOver {
  std::string room_id;
  std::vector<Player> room_info;  // the two seats
  bool operator==(const MatchOver&) const = default;
};
PELLUMO_WIRE_RECORD(MatchOver, room_id, room_info);

// "sendQuestion"
struct TopicInfo {
  int current_topic_index = 0;  // from 1 to battle_max_question_num
  QuizTopic question;
  bool operator==(const TopicInfo&) const = default;
};
PELLUMO_WIRE_RECORD(TopicInfo, current_topic_index, question);

// "answerResult": one per answer of either seat.
struct GetResult {
  std::string session_id;  // whose answer
  int scores = 0;          // that seat's total after this answer
  int choice_value = 0;    // the answered value; -1 for a time-out
  int end = 0;             // 1 on the result that closes the question
  int add_scores = 0;      // points this answer earned
  bool operator==(const GetResult&) const = default;
};
PELLUMO_WIRE_RECORD(GetResult, session_id, scores, choice_value, end, add_scores);

// "battleResult": to each person of the room.
struct BalanceInfo {
  std::string session_id;
  int scores = 0;
  int add_coin = 0;
  int is_win = 0;  // 1 = a win
  Dan dan;         // the rank after the battle
  int win_repeat = 0;
  int prop = 0;    // lanterns after the battle (absolute)
  bool operator==(const BalanceInfo&) const = default;
};
PELLUMO_WIRE_RECORD(BalanceInfo, session_id, scores, add_coin, is_win, dan, win_repeat, prop);

}  // namespace pellumo::wire
