// A quiz game over the protocol: energy, verdicts, claims once, next questions without repeats,
// lantern props, and the refusals of each step.
#include "ServerFixture.h"

#include <ctime>
#include <set>

namespace pellumo::server::test {
namespace {

class QuizFlow : public BackendTest {
 protected:
  ServerFixture fixture;
  Player player{fixture};
  const GameConfig& config() { return fixture.server().config(); }

  Json Start() {
    const Answer answer = player.Call(CmdEnum::GAME_START);
    EXPECT_EQ(answer.code(), 0) << answer.json.dump();
    return answer.data();
  }
};

INSTANTIATE_BACKENDS(QuizFlow);

TEST_P(QuizFlow, RightAnswersPayAndBringNewQuestionsUntilAWrongOneEndsTheGame) {
  const Json start = Start();
  const int cost = config().ad_config.play_one_use_energy;
  EXPECT_EQ(start["energy"]["energy"], config().player.start_energy - cost);
  EXPECT_EQ(start["energy"]["cd"], config().energy.regen_seconds);

  Json question = start["question"];
  std::set<int> seen;
  int coins = 0;
  for (int round = 0; round < 8; ++round) {
    const int id = question["question_id"];
    EXPECT_TRUE(seen.insert(id).second) << "question " << id << " repeated within the game";
    const Json verdict = player.Call(CmdEnum::BALANCE_QUIZ, {{"question_id", id}, {"choice_value", question["answer"]}}).data();
    EXPECT_EQ(verdict["result_type"], 1);
    EXPECT_EQ(verdict["right_count"], round + 1);
    const int difficulty = question["difficulty"];
    EXPECT_EQ(verdict["question_coin"], config().quiz.right_coins[static_cast<std::size_t>(difficulty - 1)]);
    EXPECT_EQ(verdict["ad_multiple"], config().quiz.ad_multiple);
    const bool watched = round % 2 == 1;
    const Json reward = player.Call(CmdEnum::NEW_RECEIVE_REWARD, {{"is_watch_ad", watched ? 1 : 0}}).data();
    const int paid = verdict["question_coin"].get<int>() * (watched ? config().quiz.ad_multiple : 1);
    coins += paid;
    EXPECT_EQ(reward["add_coin"], paid);
    EXPECT_EQ(reward["coin"], coins);
    question = reward["question"];
    ASSERT_GT(question["question_id"].get<int>(), 0);
  }
  // Later questions are harder: after 8 right answers (3 per step) difficulty 3 is aimed at.
  EXPECT_GE(question["difficulty"].get<int>(), 2);

  // A wrong answer pays the consolation, without the multiplier, and ends the game.
  const int id = question["question_id"];
  const int wrong = question["answer"].get<int>() % 4 + 1;
  const Json verdict = player.Call(CmdEnum::BALANCE_QUIZ, {{"question_id", id}, {"choice_value", wrong}}).data();
  EXPECT_EQ(verdict["result_type"], 2);
  EXPECT_EQ(verdict["ad_multiple"], 1);
  const Json last = player.Call(CmdEnum::NEW_RECEIVE_REWARD, {{"is_watch_ad", 1}}).data();
  EXPECT_EQ(last["add_coin"], verdict["question_coin"]);
  EXPECT_EQ(last["question"]["question_id"], 0);
  EXPECT_TRUE(last["question"]["list"].empty());

  const Json profile = player.Call(CmdEnum::CONFIG).data();
  EXPECT_EQ(profile["success_number"], 8);
  EXPECT_EQ(profile["failed_number"], 1);
  EXPECT_EQ(profile["best_record"], 8);
  EXPECT_EQ(profile["gift_progress"], 8);
  EXPECT_EQ(profile["coin"], coins + verdict["question_coin"].get<int>());
  // Boxes 1 and 2 (thresholds 5 and 10 by default) : the first is ready after 8 right answers.
  EXPECT_EQ(profile["gift_status"], Json::parse("[1,0,0]"));
  // The game is over: answering again is out of step.
  EXPECT_EQ(player.Call(CmdEnum::BALANCE_QUIZ, {{"question_id", id}, {"choice_value", wrong}}).code(), 9062);
}

TEST_P(QuizFlow, EachStepIsRefusedWhenOutOfOrderOrRepeated) {
  // Before any game.
  EXPECT_EQ(player.Call(CmdEnum::BALANCE_QUIZ, {{"question_id", 1}, {"choice_value", 1}}).code(), 9062);
  EXPECT_EQ(player.Call(CmdEnum::NEW_RECEIVE_REWARD, {{"is_watch_ad", 0}}).code(), 9062);
  EXPECT_EQ(player.Call(CmdEnum::USE_LANTERN, {{"use_type", 0}, {"question_id", 1}}).code(), 9062);

  const Json question = Start()["question"];
  const int id = question["question_id"];
  // A claim before the verdict, and a verdict for another question.
  EXPECT_EQ(player.Call(CmdEnum::NEW_RECEIVE_REWARD, {{"is_watch_ad", 0}}).code(), 9106);
  EXPECT_EQ(player.Call(CmdEnum::BALANCE_QUIZ, {{"question_id", id + 1000}, {"choice_value", 1}}).code(), 9062);
  // Leaving without choosing (-1) is judged wrong.
  EXPECT_EQ(player.Call(CmdEnum::BALANCE_QUIZ, {{"question_id", id}, {"choice_value", -1}}).data()["result_type"], 2);
  // The verdict cannot be changed, nor claimed twice.
  EXPECT_EQ(player.Call(CmdEnum::BALANCE_QUIZ, {{"question_id", id}, {"choice_value", question["answer"]}}).code(), 9106);
  EXPECT_EQ(player.Call(CmdEnum::NEW_RECEIVE_REWARD, {{"is_watch_ad", 0}}).code(), 0);
  EXPECT_EQ(player.Call(CmdEnum::NEW_RECEIVE_REWARD, {{"is_watch_ad", 0}}).code(), 9062);
}

TEST_P(QuizFlow, LanternPropsCostOneAndThreeAndNeedTheLanterns) {
  const Json question = Start()["question"];
  const int id = question["question_id"];
  int lanterns = config().player.start_prop;  // 5
  const auto use = [&](int type) { return player.Call(CmdEnum::USE_LANTERN, {{"use_type", type}, {"question_id", id}}); };
  Answer answer = use(0);
  lanterns -= 1;
  EXPECT_EQ(answer.data()["prop"], lanterns);
  EXPECT_EQ(answer.data()["answer"], question["answer"]);
  EXPECT_EQ(answer.data()["use_type"], 0);
  answer = use(1);
  lanterns -= 3;
  EXPECT_EQ(answer.data()["prop"], lanterns);  // 1 left
  EXPECT_EQ(answer.data()["use_type"], 1);
  EXPECT_EQ(use(1).code(), 9103);  // reveal needs 3
  EXPECT_EQ(use(0).data()["prop"], 0);
  EXPECT_EQ(use(0).code(), 9103);
  EXPECT_EQ(player.Call(CmdEnum::CONFIG).data()["prop"], 0);
}

TEST_P(QuizFlow, EnergyRunsOutAndRegeneratesOnePointPerInterval) {
  const int cost = config().ad_config.play_one_use_energy;
  const int games = config().player.start_energy / cost;
  for (int i = 0; i < games; ++i) ASSERT_EQ(player.Call(CmdEnum::GAME_START).code(), 0);
  EXPECT_EQ(player.Call(CmdEnum::GAME_START).code(), 9104);
  Json energy = player.Call(CmdEnum::CONFIG).data()["energy"];
  EXPECT_EQ(energy["energy"], config().player.start_energy - games * cost);
  const int regen = config().energy.regen_seconds;
  // The first game began the countdown; the clock has not moved, so the full interval remains.
  EXPECT_EQ(energy["cd"], regen);
  fixture.Advance(regen * cost - 1);
  EXPECT_EQ(player.Call(CmdEnum::GAME_START).code(), 9104);
  energy = player.Call(CmdEnum::CONFIG).data()["energy"];
  EXPECT_EQ(energy["energy"], cost - 1);
  EXPECT_EQ(energy["cd"], 1);
  fixture.Advance(1);
  EXPECT_EQ(player.Call(CmdEnum::GAME_START).data()["energy"]["energy"], 0);
  // A long absence fills up to the cap and no further; the countdown then shows -1.
  fixture.Advance(regen * 1000);
  energy = player.Call(CmdEnum::CONFIG).data()["energy"];
  EXPECT_EQ(energy["energy"], config().energy.max_energy);
  EXPECT_EQ(energy["cd"], -1);
}

TEST(QuizWithoutQuestions, StartingAGameIsRefusedButTheRestWorks) {
  TempDir empty;
  ServerOptions options;
  options.data_dir = empty.path();
  options.config = TestConfig();
  options.keys = TestKeys();
  options.questions_path = empty.path() + "/missing.json";
  options.log_level = LogLevel::OFF;
  std::string error;
  auto server = GameServer::Create(std::move(options), error);
  ASSERT_TRUE(server && server->Start(error)) << error;
  // Speak to it with a bare client: the fixture's Player needs a ServerFixture, so go by hand.
  LoopbackClient client("127.0.0.1", server->port());
  const wire::BodyCipher cipher(TestKeys().body_key);
  const wire::TkSigner signer(TestKeys().tk_key);
  Json form = Json::parse(R"({"version_code":6,"user_id":0,"device_id":"d1","platform":1})");
  form["time"] = std::time(nullptr);  // the server's own clock
  const Json reg = Json::parse(client.Send("POST", "/user/register", {{"tk", signer.Sign("d1")}}, cipher.Encrypt(form.dump())).body);
  ASSERT_EQ(reg["code"], 0);
  form["user_id"] = reg["data"]["user_id"];
  const LoopbackClient::Headers headers{{"Authorization", reg["data"]["token"]}, {"tk", signer.Sign("d1")}};
  const Json start = Json::parse(client.Send("POST", "/game/reduce/energy", headers, cipher.Encrypt(form.dump())).body);
  EXPECT_EQ(start["code"], 9007);
  const Json config = Json::parse(client.Send("POST", "/game/config", headers, cipher.Encrypt(form.dump())).body);
  EXPECT_EQ(config["code"], 0);
  EXPECT_EQ(config["data"]["energy"]["energy"], TestConfig().player.start_energy);  // nothing was charged
  server->Stop();
}

}  // namespace
}  // namespace pellumo::server::test
