// Fifty copies of one claim sent at the same moment, each on its own connection, pay exactly once.
#include "ServerFixture.h"

#include "server/GameServer.h"
#include "server/api/Services.h"
#include "server/rules/TeaserLevels.h"

#include <latch>
#include <thread>

namespace pellumo::server::test {
namespace {

constexpr int kCopies = 50;

// Sends `fields` to `cmd` from kCopies connections of `player` at once; returns the codes.
std::vector<int> Burst(ServerFixture& fixture, const Player& player, CmdEnum cmd, const Json& fields) {
  return CallAtOnce(fixture, player, cmd, fields, kCopies);
}

class Concurrency : public BackendTest {
 protected:
  static GameConfig Config() {
    GameConfig config = TestConfig();
    config.server.threads = 8;
    config.slot.ad_weights = {{1, 1}};  // every ad spin pays coins
    config.ad_config.giftConfig = {1, 2, 3};
    config.ad_config.ad_reward.reward_count = 1;
    return config;
  }
  ServerFixture fixture{Config()};
  Player player{fixture};
  int Coins() { return player.Call(CmdEnum::CONFIG).data()["coin"]; }
  // One right answer claimed: the first gift box is ready. Returns the coins it paid.
  int ReadyTheFirstBox() {
    const Json question = player.Call(CmdEnum::GAME_START).data()["question"];
    player.Call(CmdEnum::BALANCE_QUIZ, {{"question_id", question["question_id"]}, {"choice_value", question["answer"]}});
    return player.Call(CmdEnum::NEW_RECEIVE_REWARD, {{"is_watch_ad", 0}}).data()["add_coin"];
  }
};

INSTANTIATE_BACKENDS(Concurrency);

TEST_P(Concurrency, ASlotPrizeTokenPaysOnce) {
  const int quizCoins = ReadyTheFirstBox();
  const Json prize = player.Call(CmdEnum::SLOT_SUBMIT, {{"type", 1}, {"box_index", 0}}).data()["reward_info"];
  ASSERT_EQ(prize["reward_type"], 1);
  const auto codes = Burst(fixture, player, CmdEnum::RECEIVE_SLOT_REWARD, {{"rand_string", prize["rand_string"]}, {"is_double", 1}});
  EXPECT_EQ(Count(codes, 0), 1);
  EXPECT_EQ(Count(codes, 9106), kCopies - 1);
  EXPECT_EQ(Coins(), quizCoins + prize["reward"].get<int>() * 2);
}

TEST_P(Concurrency, ASignInDayPaysOnce) {
  const auto codes = Burst(fixture, player, CmdEnum::SIGN_REWARD, {{"day", 1}, {"ad_mutiple", 1}});
  EXPECT_EQ(Count(codes, 0), 1);
  EXPECT_EQ(Count(codes, 9106), kCopies - 1);
  const auto& day = fixture.server().config().sign.days[0];
  EXPECT_EQ(Coins(), day.reward * day.ad_mutiple);
}

TEST_P(Concurrency, AQuizVerdictPaysOnce) {
  const Json question = player.Call(CmdEnum::GAME_START).data()["question"];
  const Json verdict =
      player.Call(CmdEnum::BALANCE_QUIZ, {{"question_id", question["question_id"]}, {"choice_value", question["answer"]}}).data();
  const auto codes = Burst(fixture, player, CmdEnum::NEW_RECEIVE_REWARD, {{"is_watch_ad", 1}});
  EXPECT_EQ(Count(codes, 0), 1);
  EXPECT_EQ(Count(codes, 9106), kCopies - 1);
  EXPECT_EQ(Coins(), verdict["question_coin"].get<int>() * verdict["ad_multiple"].get<int>());
}

TEST_P(Concurrency, AnOfferWallTaskPaysOnceAndTheLastAdRewardOnce) {
  ASSERT_EQ(SendPostback(fixture.port(), player.user_id(), "t-1", 500).status, 200);
  auto codes = Burst(fixture, player, CmdEnum::OFFERWALLRECEIVE, {{"platform_id", 1}, {"transaction_id", "t-1"}});
  EXPECT_EQ(Count(codes, 0), 1);
  EXPECT_EQ(Count(codes, 9106), kCopies - 1);
  EXPECT_EQ(Coins(), 500);

  codes = Burst(fixture, player, CmdEnum::AD_BANNER_REWARD, {{"reward_key", "ad_reward"}});
  EXPECT_EQ(Count(codes, 0), 1);
  EXPECT_EQ(Count(codes, 9107), kCopies - 1);
}

TEST_P(Concurrency, ATeaserLevelPaysOnceAndOnlyReachedLevelsPay) {
  // One level claimed fifty times at once, doubled by the ad: paid once.
  auto codes = Burst(fixture, player, CmdEnum::TEASER_RECEIVE_REWARD, {{"level_id", 1}, {"is_double", 1}});
  EXPECT_EQ(Count(codes, 0), 1);
  EXPECT_EQ(Count(codes, 9101), kCopies - 1);
  EXPECT_EQ(Coins(), 20);

  // Fifty different levels at once, from a player at level 1: a level pays only once the one
  // before it is done, so whatever order the claims are served in, what was paid is levels 2 to
  // k + 1 for k claims paid, and the rest was refused as not open yet.
  std::vector<std::unique_ptr<Player>> copies;
  for (int i = 0; i < kCopies; ++i) copies.push_back(std::make_unique<Player>(fixture, player));
  std::vector<int> levelCodes(kCopies, -1);
  std::latch go(kCopies);
  std::vector<std::thread> threads;
  for (int i = 0; i < kCopies; ++i)
    threads.emplace_back([&, i] {
      go.arrive_and_wait();
      levelCodes[static_cast<std::size_t>(i)] =
          copies[static_cast<std::size_t>(i)]->Call(CmdEnum::TEASER_RECEIVE_REWARD, {{"level_id", i + 2}, {"is_double", 0}}).code();
    });
  for (auto& thread : threads) thread.join();
  const int paid = Count(levelCodes, 0);
  EXPECT_EQ(Count(levelCodes, 9108), kCopies - paid);
  ASSERT_GE(paid, 1) << "the claim of level 2 is always open";
  for (int i = 0; i < kCopies; ++i)
    EXPECT_EQ(levelCodes[static_cast<std::size_t>(i)] == 0, i < paid) << "level " << i + 2;
  // Levels pay what the level table says (later levels pay more than the first ones).
  const TeaserLevels levels = TeaserLevels::Load(DefaultLevelsPath());
  int expected = 20;
  for (int level = 2; level <= paid + 1; ++level) expected += levels.Reward(level).value_or(-1000);
  const Json state = player.Call(CmdEnum::CONFIG).data();
  EXPECT_EQ(state["teaser_level"], paid + 1);
  EXPECT_EQ(state["coin"], expected);
}

}  // namespace
}  // namespace pellumo::server::test
