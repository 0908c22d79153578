#pragma once

#include <string>

#include "core/bus/BaseEvent.h"
#include "core/bus/ListenerSet.h"
#include "protocol/wire/BattleRecords.h"

namespace pellumo {

// Ties a battle together: the match command (BATTLE_MATCH), the socket session, the room and its
// two seats, the current question, and the battle screens it opens and closes. The server decides
// scores, coins and ranks; the controller hands what it sends to the screens. The turn of each
// question (countdown, answers, the robot's answer, closing) is the battle screen's.
//
//   StartMatch ─BATTLE_MATCH→ OnBattleMatch (match screen, socket) ─"matchOver"→ SetRoomInfo
//   (ready screen) ─SendReadyEvent(0)→ "sendQuestion" → SetCurrentTopic (battle screen, QUIZ)
//   … "battleResult" → Balance (result screen) → BackToStart.
class BattleController {
 public:
  static BattleController& Instance();
  BattleController();

  // Starts a match: 0 a free match, else a gold scene's scene_type. The BATTLE_MATCH
  // subscription is made once and kept until its answer (a refused match leaves it for the
  // next try).
  void StartMatch(int scene);
  void OnBattleMatch(const BaseEvent& evt);
  void SetRoomInfo(const wire::MatchOver& room);
  // Finds the player's seat by its session id (the first that matches; none keeps the last
  // seat) and the opponent's.
  void SetMyIndex();
  // "readyToGo" with `topicIndex`; -1 stands for the current question's index.
  void SendReadyEvent(int topicIndex);
  void SetCurrentTopic(const wire::TopicInfo& topic);
  // "answerQuestion" for the player (`myself`) or for the robot opponent.
  void ChooseAnswer(bool myself, int chooseValue, int type);
  void ShowResult(const wire::GetResult& result);
  void AbandonBattle();
  void Balance(const wire::BalanceInfo& info);
  // Leaves the result for the start screen: the end-of-battle interstitial and, after a win,
  // the coin animation.
  void BackToStart(bool win);

  const wire::Player& GetMyInfo() const;
  const wire::Player& GetOtherInfo() const;
  const std::string& GetMySid() const { return mySid; }
  bool IsSelf(const std::string& sid) const { return sid == mySid; }
  bool IsRobot() const { return GetOtherInfo().is_robot != 0; }
  int GetTopicAnswer() const { return topicInfo.question.answer; }
  bool IsRightAnswer(int value) const { return value == topicInfo.question.answer; }
  const std::string& GetImageId() const { return topicInfo.question.image; }
  int GetRobotDiff() const;
  // A choice's value drawn uniformly from the question's choices.
  int GetRobotChooseValue() const;
  bool IsDoubleScore() const;
  bool IsLastOneTopic() const;

  std::string mySid;
  int myIndex = 0;
  std::string otherSid;
  int otherIndex = 1;
  wire::MatchOver roomInfo;
  wire::TopicInfo topicInfo;

 private:
  ListenerSet matchListener_;  // while a BATTLE_MATCH answer is awaited
};

}  // namespace pellumo
