// Two pellumo-server processes on one database behind a round-robin relay: fifty copies of each
// single-use claim spread over both pay once, a body replayed to the other process is refused, a
// token replaced through one process is refused by the other, and two players whose requests land
// on different processes battle each other in the one process that runs the rooms.
#include "BattleFixture.h"
#include "ServerCluster.h"

#include "server/api/Services.h"

#include <thread>

namespace pellumo::server::test {
namespace {

constexpr int kCopies = 50;

GameConfig ClusterConfig() {
  GameConfig config = BattleConfig();
  config.server.threads = 8;
  config.slot.ad_weights = {{1, 1}};  // every ad spin pays coins
  config.ad_config.giftConfig = {1, 2, 3};
  config.ad_config.ad_reward.reward_count = 1;
  config.battle.session_ttl_seconds = 2;  // the sweep test waits for sessions to expire
  return config;
}

class Cluster : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();  // skips the PostgreSQL run, saying why, where PostgreSQL cannot run
    if (IsSkipped()) return;
    database_ = std::make_unique<TestDatabase>();
    cluster_ = std::make_unique<ServerCluster>(ClusterConfig(), 2, database_->url());
    ASSERT_TRUE(cluster_->started());
  }
  ServerCluster& cluster() { return *cluster_; }

  // Sends `fields` to `cmd` from kCopies new connections of `player` at once; the relay hands
  // them to the two processes in turn.
  std::vector<int> Burst(const Player& player, CmdEnum cmd, const Json& fields) {
    return CallAtOnce(cluster(), player, cmd, fields, kCopies);
  }
  static int Coins(Player& player) { return player.Call(CmdEnum::CONFIG).data()["coin"]; }

  std::unique_ptr<TestDatabase> database_;  // outlives the cluster's processes
  std::unique_ptr<ServerCluster> cluster_;
};

TEST_P(Cluster, EverySingleUseClaimPaysOnceOverBothProcesses) {
  const GameConfig config = ClusterConfig();
  Player player(cluster());
  int expected = 0;

  // A quiz verdict claimed with the ad (which also readies the first gift box).
  const Json question = player.Call(CmdEnum::GAME_START).data()["question"];
  const Json verdict =
      player.Call(CmdEnum::BALANCE_QUIZ, {{"question_id", question["question_id"]}, {"choice_value", question["answer"]}}).data();
  auto codes = Burst(player, CmdEnum::NEW_RECEIVE_REWARD, {{"is_watch_ad", 1}});
  EXPECT_EQ(Count(codes, 0), 1);
  EXPECT_EQ(Count(codes, 9106), kCopies - 1);
  expected += verdict["question_coin"].get<int>() * verdict["ad_multiple"].get<int>();
  EXPECT_EQ(Coins(player), expected);

  // A slot prize's token, doubled.
  const Json prize = player.Call(CmdEnum::SLOT_SUBMIT, {{"type", 1}, {"box_index", 0}}).data()["reward_info"];
  ASSERT_EQ(prize["reward_type"], 1);
  codes = Burst(player, CmdEnum::RECEIVE_SLOT_REWARD, {{"rand_string", prize["rand_string"]}, {"is_double", 1}});
  EXPECT_EQ(Count(codes, 0), 1);
  EXPECT_EQ(Count(codes, 9106), kCopies - 1);
  expected += prize["reward"].get<int>() * 2;
  EXPECT_EQ(Coins(player), expected);

  // Today's sign-in.
  codes = Burst(player, CmdEnum::SIGN_REWARD, {{"day", 1}, {"ad_mutiple", 1}});
  EXPECT_EQ(Count(codes, 0), 1);
  EXPECT_EQ(Count(codes, 9106), kCopies - 1);
  expected += config.sign.days[0].reward * config.sign.days[0].ad_mutiple;
  EXPECT_EQ(Coins(player), expected);

  // An offer-wall task, credited by a postback to one process and claimed through both.
  ASSERT_EQ(SendPostback(cluster().process(1).port(), player.user_id(), "t-1", 500).status, 200);
  codes = Burst(player, CmdEnum::OFFERWALLRECEIVE, {{"platform_id", 1}, {"transaction_id", "t-1"}});
  EXPECT_EQ(Count(codes, 0), 1);
  EXPECT_EQ(Count(codes, 9106), kCopies - 1);
  expected += 500;

  // The day's last ad reward, and a teaser level doubled by the ad.
  codes = Burst(player, CmdEnum::AD_BANNER_REWARD, {{"reward_key", "ad_reward"}});
  EXPECT_EQ(Count(codes, 0), 1);
  EXPECT_EQ(Count(codes, 9107), kCopies - 1);
  const int afterAd = Coins(player);
  EXPECT_GE(afterAd - expected, config.ad_config.ad_reward.min_reward);
  EXPECT_LE(afterAd - expected, config.ad_config.ad_reward.max_reward);
  expected = afterAd;
  codes = Burst(player, CmdEnum::TEASER_RECEIVE_REWARD, {{"level_id", 1}, {"is_double", 1}});
  EXPECT_EQ(Count(codes, 0), 1);
  EXPECT_EQ(Count(codes, 9101), kCopies - 1);
  expected += 20;
  EXPECT_EQ(Coins(player), expected);

  // A purchase's order id, taken once whichever process sees it first.
  codes = Burst(player, CmdEnum::BUY_SHOP_ITEM, {{"token", ""}, {"order_id", "order-1"}, {"product_id", "hints_10"}, {"payload", ""}});
  EXPECT_EQ(Count(codes, 0), 1);
  EXPECT_EQ(Count(codes, 9010), kCopies - 1);
  EXPECT_EQ(Coins(player), expected - 300);
}

TEST_P(Cluster, ABodyReplayedToTheOtherProcessIsRefused) {
  Player player(cluster().process(0));
  const std::string body = cluster().cipher().Encrypt(player.Form({{"day", 1}, {"ad_mutiple", 1}}).dump());
  const auto send = [&](int process) {
    Player same(cluster().process(process), player);
    return same.CallRaw(CmdEnum::SIGN_REWARD, body, player.Headers());
  };
  EXPECT_EQ(send(0).code(), 0);
  EXPECT_EQ(send(1).code(), 9010);
  EXPECT_EQ(send(0).code(), 9010);
  // A fresh body of the same claim is judged by the claim's own rule.
  Player other(cluster().process(1), player);
  EXPECT_EQ(other.Call(CmdEnum::SIGN_REWARD, {{"day", 1}, {"ad_mutiple", 1}}).code(), 9106);
}

TEST_P(Cluster, ATokenReplacedThroughOneProcessIsRefusedByTheOther) {
  Player first(cluster().process(0));
  // Served twice by process 0, so a process that kept verified tokens in memory would have it.
  EXPECT_EQ(first.Call(CmdEnum::CONFIG).code(), 0);
  EXPECT_EQ(first.Call(CmdEnum::CONFIG).code(), 0);
  Player again(cluster().process(1), first.device_id());  // the same device registers again
  ASSERT_EQ(again.user_id(), first.user_id());
  ASSERT_NE(again.token(), first.token());
  EXPECT_EQ(first.Call(CmdEnum::CONFIG).code(), 9001);
  Player renewed(cluster().process(0), again);
  EXPECT_EQ(renewed.Call(CmdEnum::CONFIG).code(), 0);
}

TEST_P(Cluster, PlayersOfDifferentProcessesBattleEachOtherInTheRoomsProcess) {
  const GameConfig c = ClusterConfig();
  Player a(cluster().process(0));
  Player b(cluster().process(1));
  // Both processes send players to the first one's battle server; the other serves no rooms.
  const std::string rooms = "http://127.0.0.1:" + std::to_string(cluster().process(0).port());
  EXPECT_EQ(a.Call(CmdEnum::AD_CONFIG).data()["app_config"]["socket_url"], rooms);
  EXPECT_EQ(b.Call(CmdEnum::AD_CONFIG).data()["app_config"]["socket_url"], rooms);
  LoopbackClient other("127.0.0.1", cluster().process(1).port());
  EXPECT_EQ(other.Send("GET", "/socket.io/?EIO=4&transport=polling", {}, "").status, 404);

  const int fee = c.ad_config.gold_scenes[0].gold;
  const int scene = c.ad_config.gold_scenes[0].scene_type;
  for (Player* p : {&a, &b}) {
    const std::string task = "fee-" + std::to_string(p->user_id());
    ASSERT_EQ(SendPostback(cluster().port(), p->user_id(), task, fee).status, 200);
    ASSERT_EQ(p->Call(CmdEnum::OFFERWALLRECEIVE, {{"platform_id", 1}, {"transaction_id", task}}).code(), 0);
  }
  BattleClient ca(cluster().process(0).port(), MatchSession(a, scene));
  BattleClient cb(cluster().process(0).port(), MatchSession(b, scene));
  ASSERT_TRUE(ca.Next("open") && cb.Next("open"));  // each sends "matching" on its first "open"
  const auto ma = ca.Next("matchOver");
  const auto mb = cb.Next("matchOver");
  ASSERT_TRUE(ma && mb);
  EXPECT_EQ((*ma)["room_id"], (*mb)["room_id"]);
  EXPECT_EQ(Opponent(*ma, ca.session())["is_robot"], 0);
  EXPECT_EQ(Opponent(*ma, ca.session())["name"], "Player" + std::to_string(b.user_id()));

  // A process that starts while the battle is live leaves its seated sessions alone.
  ASSERT_TRUE(cluster().StartProcess());

  for (int k = 1; k <= c.ad_config.battle_max_question_num; ++k) {
    ca.Ready(k - 1);
    cb.Ready(k - 1);
    const auto qa = ca.Next("sendQuestion");
    const auto qb = cb.Next("sendQuestion");
    ASSERT_TRUE(qa && qb) << "question " << k;
    const Json& q = (*qa)["question"];
    ca.Answer(q["question_id"], q["answer"]);
    cb.Answer(q["question_id"], q["answer"].get<int>() % 4 + 1);
    ASSERT_TRUE(ca.Next("answerResult") && ca.Next("answerResult"));
  }
  ca.Ready(c.ad_config.battle_max_question_num);
  cb.Ready(c.ad_config.battle_max_question_num);
  const auto ra = ca.Next("battleResult");
  const auto rb = cb.Next("battleResult");
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ((*ra)["is_win"], 1);
  EXPECT_EQ((*rb)["is_win"], 0);
  const int won = fee * c.battle.gold_win_percent / 100;
  EXPECT_EQ((*ra)["add_coin"], won);
  // What the result announced is what both processes now read.
  EXPECT_EQ(Coins(a), won);
  Player bOnOther(cluster().process(0), b);
  EXPECT_EQ(Coins(bOnOther), 0);
  EXPECT_EQ(Coins(b), 0);
}

TEST_P(Cluster, AnExpiredSessionIsRefundedOnceWhileEveryProcessSweeps) {
  const GameConfig config = ClusterConfig();
  Player player(cluster().process(1));
  const int before = Coins(player);
  const auto matchesLeft = [&] {
    return player.Call(CmdEnum::AD_CONFIG).data()["app_config"]["ad_free_match"]["reward_count"].get<int>();
  };
  const int left = matchesLeft();
  for (int i = 0; i < 3; ++i) ASSERT_FALSE(MatchSession(player).empty());
  EXPECT_EQ(matchesLeft(), left - 3);
  // Unused, the sessions expire; both processes sweep every second and each is given back once.
  std::this_thread::sleep_for(std::chrono::seconds(config.battle.session_ttl_seconds + 3));
  EXPECT_EQ(matchesLeft(), left);
  EXPECT_EQ(Coins(player), before);
}

INSTANTIATE_BACKENDS(Cluster);

}  // namespace
}  // namespace pellumo::server::test
