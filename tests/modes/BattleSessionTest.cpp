// The battle socket session and the turn of a question, against a battle server the test plays:
// what goes on the wire (names, key order, JSON kinds), when it goes, and what the screens do
// with what comes back.

#include <gtest/gtest.h>

#include <vector>

#include "BattleClientFixture.h"
#include "core/boot/GamesManager.h"
#include "core/bus/EventDispatcher.h"
#include "core/panels/ModuleManager.h"
#include "core/widgets/ChoiceItem.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "modes/battle/BattleController.h"
#include "modes/battle/BattlePanel.h"
#include "modes/battle/SocketManager.h"

namespace battletest {
namespace {

using pellumo::BattleController;
using pellumo::ModuleType;
using pellumo::SocketManager;

std::string Q(const std::string& text) { return "\"" + text + "\""; }

TEST_F(BattleClientFixture, EveryEventGoesOutAsTheBattleServerReadsIt) {
  Boot({{"battle_max_question_num", 3}, {"battle_answer_second", 10}});
  Match();
  EXPECT_EQ(battle_->Seen("matching")[0].text, "{\"session_id\":" + Q(sid()) + ",\"version_code\":6}");

  // The room: the player is found by its session id; the versus screen sends "ready" 0 after 3 s.
  const double seated = Now();
  Seat();
  EXPECT_NEAR(Now() - seated, 3.0, 0.1);
  EXPECT_EQ(BattleController::Instance().myIndex, 1);
  EXPECT_EQ(BattleController::Instance().otherSid, kOpponent);
  EXPECT_FALSE(Shown(ModuleType::BattleMatchPanel));
  EXPECT_EQ(battle_->Seen("readyToGo")[0].text,
            "{\"session_id\":" + Q(sid()) + ",\"room_id\":" + Q(kRoom) + ",\"current_topic_index\":0}");

  // An answer: "choice_value" goes as decimal text.
  const auto topic = Ask(1, 1, 3);
  EXPECT_TRUE(Shown(ModuleType::BattlePanel));
  EXPECT_FALSE(Shown(ModuleType::BattleReadyPanel));
  Tap(ChoicePath(3));
  WaitSent("answerQuestion", 1);
  EXPECT_EQ(battle_->Seen("answerQuestion")[0].text, "{\"session_id\":" + Q(sid()) + ",\"room_id\":" + Q(kRoom) +
                                                         ",\"question_id\":" + std::to_string(topic.question_id) +
                                                         ",\"choice_type\":0,\"choice_value\":\"3\"}");
  // A second tap counts for nothing.
  Tap(ChoicePath(1));
  driver_->RunFrames(10);
  EXPECT_EQ(battle_->Count("answerQuestion"), 1);
  // Once answered, the close button no longer offers to leave.
  Tap(std::string(kBattle) + "/TopBar/CloseBtn");
  driver_->RunFrames(5);
  EXPECT_FALSE(Shown(ModuleType::BattleExitConfirmPanel));

  // Both results: the question closes; 2 s later (not the last question) "ready" 1.
  Result(true, 100, 3, 0, 100);
  Result(false, 0, 1, 1);
  WaitFor([this] { return Battle()->showResult; }, "the question to close");
  const double closed = Now();
  WaitSent("readyToGo", 2);
  EXPECT_NEAR(Now() - closed, 2.0, 0.1);
  EXPECT_EQ(battle_->Seen("readyToGo")[1].payload["current_topic_index"], 1);

  // Abandoning while answering sends the room's session and room.
  Ask(2);
  Tap(std::string(kBattle) + "/TopBar/CloseBtn");
  WaitFor([this] { return Shown(ModuleType::BattleExitConfirmPanel); }, "the exit confirmation");
  Tap("Main/UICanvas/BattleExitConfirmPanel/Card/Buttons/ConfirmBtn");
  WaitSent("abandonBattle", 1);
  EXPECT_EQ(battle_->Seen("abandonBattle")[0].text, "{\"session_id\":" + Q(sid()) + ",\"room_id\":" + Q(kRoom) + "}");
  EXPECT_FALSE(Battle()->allowQuiz);
}

TEST_F(BattleClientFixture, TheIntroLastsTwoSecondsWithItsStarsAndTheBadgeComesFromTheDoubleScoreQuestion) {
  Boot({{"battle_max_question_num", 3}, {"battle_double_score_min", 2}, {"battle_answer_second", 10}});
  Match();
  Seat();
  const int difficulty[] = {0, 3, 5};  // stars shown: none, three, all five
  for (int index = 1; index <= 3; ++index) {
    Ask(index, difficulty[index - 1], 2, false);
    const double asked = Now();
    int stars = 0;
    for (int i = 0; i < 5; ++i) stars += driver_->Find(std::string(kBattle) + "/Question/Stars/Star" + std::to_string(i))->activeSelf();
    EXPECT_EQ(stars, difficulty[index - 1]);
    // The close button does nothing during the intro.
    driver_->RunSeconds(1.0f);
    Tap(std::string(kBattle) + "/TopBar/CloseBtn");
    EXPECT_FALSE(Shown(ModuleType::BattleExitConfirmPanel)) << "question " << index;
    EXPECT_EQ(Battle()->doubleScoreBadge()->activeSelf(), index >= 2) << "question " << index;
    WaitFor([this] { return Battle()->allowQuiz; }, "the answers to open");
    EXPECT_NEAR(Now() - asked, 2.0, 0.05) << "question " << index;
    Result(true, 0, -1, 0);
    Result(false, 0, -1, 1);
    WaitSent("readyToGo", index + 1);
  }
}

TEST_F(BattleClientFixture, ATimeOutSendsMinusOneAndTheLastQuestionGoesOnWithoutTheFade) {
  Boot({{"battle_max_question_num", 2}, {"battle_answer_second", 3}});
  Match();
  Seat();
  const auto topic = Ask(2, 1, 4);  // the last question
  const double opened = Now();
  WaitSent("answerQuestion", 1);
  EXPECT_NEAR(Now() - opened, 3.0, 0.1);
  EXPECT_EQ(battle_->Seen("answerQuestion")[0].payload["choice_type"], 0);
  EXPECT_EQ(battle_->Seen("answerQuestion")[0].payload["choice_value"], "-1");
  // The countdown closed the question itself: the answer lit, and 1.5 s later "ready" with its
  // index, the choices still there.
  EXPECT_TRUE(Battle()->showResult);
  EXPECT_EQ(Battle()->ChoiceOf(4)->background()->color(), pellumo::ChoiceItem::kRightColor);
  const double closed = Now();
  WaitSent("readyToGo", 2);
  EXPECT_NEAR(Now() - closed, 1.5, 0.1);
  EXPECT_EQ(battle_->Seen("readyToGo")[1].payload["current_topic_index"], 2);
  EXPECT_EQ(Battle()->choice(0)->node()->parent()->localScale(), (engine::Vec2{1, 1}));
  // The time-out's own result marks the right choice, without a mark.
  Result(true, 0, -1, 0);
  driver_->RunFrames(3);
  EXPECT_FALSE(Battle()->ChoiceOf(4)->resultIcon()->node()->activeSelf());
  (void)topic;
}

TEST_F(BattleClientFixture, TheRobotAnswersWhenTheCounterShowsItsThinkingTime) {
  // Both thinking ranges [3, 3] with ten seconds: the robot answers when the counter shows 7.
  const nlohmann::json three = {{"robot_think_time_1", {{{"robot_think_time_2", {3, 3}}}, {{"robot_think_time_2", {3, 3}}}}}};
  Boot({{"battle_max_question_num", 3}, {"battle_answer_second", 10}, {"robot_think_time", {three, three, three}}});
  Match();
  Seat(1);
  EXPECT_EQ(Battle(), nullptr);
  const auto topic = Ask(1);
  EXPECT_EQ(Battle()->robotLevel, 1);
  Tap(ChoicePath(topic.answer));
  WaitSent("answerQuestion", 2, 10);
  EXPECT_EQ(Battle()->cd, 7);
  const auto robot = battle_->Seen("answerQuestion")[1].payload;
  EXPECT_EQ(robot["session_id"], kOpponent);
  EXPECT_EQ(robot["choice_type"], 0);
  const int value = std::stoi(robot["choice_value"].get<std::string>());
  EXPECT_TRUE(value >= 1 && value <= 4) << value;
}

TEST_F(BattleClientFixture, TheLanternAidBuysTheRightAnswer) {
  Boot({{"battle_max_question_num", 3}, {"battle_answer_second", 10}});
  Match();
  Seat();
  // Two lanterns: a toast, nothing sent.
  http().ConfigData()->prop = 2;
  const auto first = Ask(1, 1, 2);
  const std::string aid = std::string(kBattle) + "/AidBtn";
  EXPECT_TRUE(driver_->Find(aid)->GetComponent<engine::Image>()->gray());
  Tap(aid);
  driver_->RunFrames(10);
  EXPECT_EQ(battle_->Count("answerQuestion"), 0);
  EXPECT_TRUE(Battle()->allowQuiz);
  Result(true, 0, -1, 0);
  Result(false, 0, -1, 1);
  WaitSent("readyToGo", 2);

  // Exactly three: none left, the button grey, the right value sent as the aid.
  http().ConfigData()->prop = 3;
  const auto second = Ask(2, 1, 4);
  Tap(aid);
  WaitSent("answerQuestion", 1);
  const auto sent = battle_->Seen("answerQuestion")[0].payload;
  EXPECT_EQ(sent["choice_type"], 1);
  EXPECT_EQ(sent["choice_value"], "4");
  EXPECT_EQ(http().ConfigData()->prop, 0);
  EXPECT_TRUE(driver_->Find(aid)->GetComponent<engine::Image>()->gray());
  EXPECT_EQ(driver_->Read(std::string(kBattle) + "/TopBar/LanternGroup/Value").value().text, "0");
  (void)first;
  (void)second;
}

TEST_F(BattleClientFixture, TheOpponentsMarkLeavesTheChoiceToThePlayer) {
  Boot({{"battle_max_question_num", 3}, {"battle_answer_second", 10}});
  Match();
  Seat();
  const auto topic = Ask(1, 1, 2);
  // The opponent answers first, right: its mark shows, without the colour, and the player can
  // still pick the same choice.
  Result(false, 50, 2, 0, 50);
  WaitFor([this] { return Battle()->ChoiceOf(2)->otherResultIcon()->node()->activeSelf(); }, "the opponent's mark");
  EXPECT_EQ(Battle()->ChoiceOf(2)->background()->color(), engine::Colorf::White());
  Tap(ChoicePath(2));
  WaitSent("answerQuestion", 1);
  EXPECT_EQ(battle_->Seen("answerQuestion")[0].payload["choice_value"], "2");
  // The player's result closes it: both marks, the player's score rolled to its total.
  Result(true, 40, 2, 1, 40);
  WaitFor([this] { return Battle()->showResult; }, "the question to close");
  driver_->RunSeconds(0.6f);
  EXPECT_TRUE(Battle()->ChoiceOf(2)->resultIcon()->node()->activeSelf());
  EXPECT_EQ(driver_->Read(std::string(kBattle) + "/Players/Self/Score").value().text, "40");
  EXPECT_EQ(driver_->Read(std::string(kBattle) + "/Players/Other/Score").value().text, "50");
  (void)topic;
}

TEST_F(BattleClientFixture, TheBattleResultSettlesLanternsAbsolutelyAndCoinsByAdding) {
  Boot({{"battle_max_question_num", 3}, {"battle_answer_second", 10}});
  Match();
  Seat();
  std::vector<pellumo::EventType> order;
  for (auto type : {pellumo::EventType::UPDATE_LANTERN, pellumo::EventType::UPDATE_COIN})
    http().AddEventListener(type, pellumo::EventListener::Keyed(this, [&order, type](const pellumo::BaseEvent&) {
                              order.push_back(type);
                            }, static_cast<int>(type)));
  const int coins = http().ConfigData()->coin;
  pellumo::wire::BalanceInfo info{sid(), 320, 30, 1, {1, 2}, 2, 9};
  battle_->Send("battleResult", pellumo::wire::ToJson(info));
  WaitFor([this] { return Shown(ModuleType::BattleResultPanel); }, "the result screen");
  EXPECT_EQ(http().ConfigData()->prop, 9);
  EXPECT_EQ(http().ConfigData()->coin, coins + 30);
  EXPECT_EQ(order, (std::vector<pellumo::EventType>{pellumo::EventType::UPDATE_LANTERN, pellumo::EventType::UPDATE_COIN}));
  // The session is over: closed, a second close does nothing, and a late emit is dropped.
  EXPECT_FALSE(SocketManager::Instance().IsLive());
  SocketManager::Instance().Close();
  BattleController::Instance().SendReadyEvent(-1);
  driver_->RunFrames(10);
  EXPECT_EQ(battle_->Count("readyToGo"), 1);
  EXPECT_FALSE(Shown(ModuleType::AlertPanel));
  for (auto type : {pellumo::EventType::UPDATE_LANTERN, pellumo::EventType::UPDATE_COIN})
    http().RemoveEventListener(type, pellumo::EventListener::Keyed(this, [](const pellumo::BaseEvent&) {}, static_cast<int>(type)));
}

TEST_F(BattleClientFixture, BusinessErrorsAreOnlyLogged) {
  Boot({{"battle_max_question_num", 3}, {"battle_answer_second", 10}});
  Match();
  Seat();
  Ask(1);
  battle_->Send("businessError", {{"code", 9062}, {"err", "This question is not open."}});
  battle_->Send("test", {{"scores", 5}});
  driver_->RunSeconds(0.2f);
  WaitFor([] { return true; }, "a frame");
  EXPECT_TRUE(Battle()->allowQuiz);
  EXPECT_TRUE(SocketManager::Instance().IsLive());
  EXPECT_FALSE(Shown(ModuleType::AlertPanel));
  EXPECT_EQ(battle_->Count("matching"), 1);
}

TEST_F(BattleClientFixture, AServerEndingTheSessionBringsTheAlertOneFrameLaterAndThenTheHub) {
  Boot({{"battle_max_question_num", 3}, {"battle_answer_second", 10}});
  Match();
  Seat();
  Ask(1);
  battle_->Disconnect();
  WaitFor([] { return !SocketManager::Instance().IsLive(); }, "the session to close");
  EXPECT_FALSE(Shown(ModuleType::AlertPanel)) << "the alert waits for the next frame";
  driver_->RunFrames(1);
  ASSERT_TRUE(Shown(ModuleType::AlertPanel));
  bool reset = false;
  pellumo::GamesManager::Instance().AddEventListener(
      pellumo::EventType::NETWORK_ERROR, pellumo::EventListener::Keyed(this, [&reset](const pellumo::BaseEvent&) { reset = true; }));
  driver_->RunSeconds(0.4f);
  Tap("Main/UICanvas/AlertPanel/baseUI/CloseBtn");
  EXPECT_TRUE(reset);
  driver_->RunSeconds(0.5f);
  EXPECT_FALSE(Shown(ModuleType::BattlePanel));
  EXPECT_TRUE(Shown(ModuleType::MainPanel));
  pellumo::GamesManager::Instance().RemoveEventListener(pellumo::EventType::NETWORK_ERROR,
                                                        pellumo::EventListener::Keyed(this, [](const pellumo::BaseEvent&) {}));
}

// A drop mid-question and the automatic reconnection: a recovered session asks for nothing (its
// missed events follow); a new one claims the seat again with "matching". The question goes on.
class BattleReconnection : public BattleClientFixture {
 protected:
  void DropAndReconnect(bool recovery) {
    Boot({{"battle_max_question_num", 3}, {"battle_answer_second", 10}}, {.viaRelay = true, .recovery = recovery});
    Match();
    Seat();
    const auto topic = Ask(1, 1, 2);
    relay_->CutAll();
    WaitFor([] { return !SocketManager::Instance().Connected(); }, "the loss");
    WaitFor([] { return SocketManager::Instance().Connected(); }, "the reconnection");
    driver_->RunFrames(5);
    EXPECT_EQ(battle_->Count("matching"), recovery ? 1 : 2);
    if (!recovery) EXPECT_EQ(battle_->Seen("matching")[1].payload["session_id"], sid());
    EXPECT_FALSE(Shown(ModuleType::AlertPanel));
    EXPECT_TRUE(Battle()->allowQuiz);
    Tap(ChoicePath(topic.answer));
    WaitSent("answerQuestion", 1);
  }
};

TEST_F(BattleReconnection, ARecoveredSessionSendsNoSecondMatchRequest) { DropAndReconnect(true); }

TEST_F(BattleReconnection, ANewSessionClaimsTheSeatAgain) { DropAndReconnect(false); }

}  // namespace
}  // namespace battletest
