// The reward commands over the protocol: ad rewards with their daily limits, offer-wall tasks
// from the postback to the claim, the slot machine with its gift boxes and single-use prizes,
// the sign-in calendar, and the shop.
#include "ServerFixture.h"
#include "SharedSuites.h"

#include "server/api/Services.h"

namespace pellumo::server::test {
namespace {

// Joins status and body into one string so that a single comparison covers both, for example "200
// ok\n" with the newline the server sends.
std::string Postback(const ServerFixture& fixture, int user, const std::string& id, int amount, int platform = 1,
                     const std::string& sig = "") {
  const auto response = SendPostback(fixture.port(), user, id, amount, platform, sig);
  return std::to_string(response.status) + " " + response.body;
}

INSTANTIATE_BACKENDS(AdRewards);

// Every key is used up in turn, and three of them pay the same kind 2. Each still has to reach its
// own full count, so the daily limits are kept per key and not per kind of reward.
TEST_P(AdRewards, EachKeyPaysItsKindUntilTheDailyLimitThenRefreshesNextDay) {
  ServerFixture fixture;
  Player player(fixture);
  const auto& ad = fixture.server().config().ad_config;
  struct Case {
    const char* key;
    int type;
    // Refers into the running server's configuration, so the expected amounts follow the test
    // configuration. The fixture has to outlive the table.
    const wire::AdReward& reward;
  };
  const Case cases[] = {{"ad_reward", 1, ad.ad_reward},
                        {"ad_prop_reward", 2, ad.ad_prop_reward},
                        {"not_enough_prop_reward", 2, ad.not_enough_prop_reward},
                        {"teaser_gift_lantern", 2, ad.teaser_gift_lantern},
                        {"ad_energy_reward", 3, ad.ad_energy_reward}};
  for (const auto& c : cases) {
    // Counting views from 1 makes the remaining number reward_count - view: with a count of 3 the
    // answers must say 2, 1 and 0.
    for (int view = 1; view <= c.reward.reward_count; ++view) {
      // The steps of all keys together must stay within one server day, because a new day
      // refreshes the counts that the checks below expect to be used up.
      fixture.Advance(fixture.server().config().ads.banner_cooldown_seconds);  // the free coins' cool-down
      const Answer answer = player.Call(CmdEnum::AD_BANNER_REWARD, {{"reward_key", c.key}});
      ASSERT_EQ(answer.code(), 0) << c.key;
      EXPECT_EQ(answer.data()["reward_type"], c.type) << c.key;
      EXPECT_EQ(answer.data()["reward_remaining_num"], c.reward.reward_count - view) << c.key;
      EXPECT_GE(answer.data()["add_reward"].get<int>(), c.reward.min_reward);
      EXPECT_LE(answer.data()["add_reward"].get<int>(), c.reward.max_reward);
    }
    // The clock is not moved before this call, so for the key with the cool-down the daily limit
    // must be the reported reason even though no time has passed since the last view.
    EXPECT_EQ(player.Call(CmdEnum::AD_BANNER_REWARD, {{"reward_key", c.key}}).code(), 9107) << c.key;
  }
  // The balances in the answers are the player's balances.
  const Json profile = player.Call(CmdEnum::CONFIG).data();
  // A view may pay any amount from min_reward to max_reward, so coins get only a lower bound. The
  // energy check is exact and counts max_reward for each view, which holds only while that reward
  // is a fixed amount.
  EXPECT_GE(profile["coin"].get<int>(), ad.ad_reward.min_reward * ad.ad_reward.reward_count);
  EXPECT_EQ(profile["energy"]["energy"],
            fixture.server().config().player.start_energy + ad.ad_energy_reward.max_reward * ad.ad_energy_reward.reward_count);
  // The reward_count in this answer is what is left today, not the configured limit: it is 0 here
  // and back at the full number after one day.
  EXPECT_EQ(player.Call(CmdEnum::AD_CONFIG).data()["app_config"]["ad_reward"]["reward_count"], 0);
  fixture.Advance(86400);
  EXPECT_EQ(player.Call(CmdEnum::AD_CONFIG).data()["app_config"]["ad_reward"]["reward_count"], ad.ad_reward.reward_count);
  EXPECT_EQ(player.Call(CmdEnum::AD_BANNER_REWARD, {{"reward_key", "ad_reward"}}).code(), 0);
}

class OfferWall : public BackendTest {};
INSTANTIATE_BACKENDS(OfferWall);

// The refused postbacks use ids of their own, so the exact list compared afterwards would show it
// if one of them had been recorded.
TEST_P(OfferWall, PostbackRecordsTasksThatAreListedAndClaimedOnce) {
  ServerFixture fixture;
  Player player(fixture);
  Player other(fixture);
  EXPECT_EQ(Postback(fixture, player.user_id(), "a1", 100), "200 ok\n");
  EXPECT_EQ(Postback(fixture, player.user_id(), "b2", 50), "200 ok\n");
  EXPECT_EQ(Postback(fixture, player.user_id(), "a1", 100), "200 ok\n");  // repeated: harmless
  EXPECT_EQ(Postback(fixture, other.user_id(), "c3", 70), "200 ok\n");
  EXPECT_EQ(Postback(fixture, player.user_id(), "d4", 100, 1, std::string(64, '0')), "403 bad signature\n");
  // The escapes decode to a space and an exclamation mark, so this checks the characters of the id
  // after URL decoding.
  EXPECT_EQ(Postback(fixture, player.user_id(), "bad%20id%21", 100), "400 bad parameters\n");
  EXPECT_EQ(Postback(fixture, 999999, "e5", 100), "404 unknown user\n");

  const Json status = player.Call(CmdEnum::USERSTATUS).data();
  // Comparing the whole list shows that a1 is stored once despite the repeat, that the tasks keep
  // their order of arrival, and that c3 and d4 are absent.
  EXPECT_EQ(status["fyber_offer_wall_reward"],
            Json::parse(R"([{"transaction_id":"a1","amount":100,"platform_id":1},{"transaction_id":"b2","amount":50,"platform_id":1}])"));

  // Another player's task in the list is not paid to this one.
  const Answer claim = player.Call(CmdEnum::OFFERWALLRECEIVE, {{"platform_id", 1}, {"transaction_id", "a1,b2,c3"}});
  ASSERT_EQ(claim.code(), 0);
  EXPECT_EQ(claim.data()["user_coin"], 150);
  EXPECT_EQ(player.Call(CmdEnum::OFFERWALLRECEIVE, {{"platform_id", 1}, {"transaction_id", "a1,b2"}}).code(), 9106);
  EXPECT_TRUE(player.Call(CmdEnum::USERSTATUS).data()["fyber_offer_wall_reward"].empty());
  // The attempt above must not use up c3: it still waits for its owner.
  EXPECT_EQ(other.Call(CmdEnum::USERSTATUS).data()["fyber_offer_wall_reward"].size(), 1u);
}

INSTANTIATE_BACKENDS(Slot);

// Follows one gift box through its states 0 (not ready), 1 (ready) and 2 (used), then the prize
// token of its spin, and last the daily ad spins. Refusals tell the cases apart: 9108 for a box
// that is not ready, 9106 for one already used.
TEST_P(Slot, FreeSpinNeedsAReadyBoxAndPrizesAreClaimedOnceMatchingTheirSymbols) {
  GameConfig config = TestConfig();
  config.slot.free_weights = {{3, 1}};  // every free spin pays lanterns
  ServerFixture fixture(config);
  Player player(fixture);
  EXPECT_EQ(player.Call(CmdEnum::SLOT_SUBMIT, {{"type", 2}, {"box_index", 0}}).code(), 9108);

  // Right answers fill the gift progress up to the first threshold.
  player.Call(CmdEnum::GAME_START);
  Json question = player.Call(CmdEnum::GAME_START).data()["question"];
  // Each round needs both calls: the first submits the answer that came with the question, the
  // second collects the reward and brings the next question. After giftConfig[0] rounds the first
  // box turns ready.
  for (int i = 0; i < config.ad_config.giftConfig[0]; ++i) {
    player.Call(CmdEnum::BALANCE_QUIZ, {{"question_id", question["question_id"]}, {"choice_value", question["answer"]}});
    question = player.Call(CmdEnum::NEW_RECEIVE_REWARD, {{"is_watch_ad", 0}}).data()["question"];
  }
  EXPECT_EQ(player.Call(CmdEnum::CONFIG).data()["gift_status"], Json::parse("[1,0,0]"));
  // Read before the spin, so the total checked after the claim also shows that spinning alone
  // credits nothing.
  const int lanterns = player.Call(CmdEnum::CONFIG).data()["prop"];

  const Json spin = player.Call(CmdEnum::SLOT_SUBMIT, {{"type", 2}, {"box_index", 0}}).data();
  EXPECT_EQ(spin["multiples"], Json::parse("[3,3,3]"));
  EXPECT_EQ(spin["reward_info"]["reward_type"], 2);
  EXPECT_EQ(spin["reward_info"]["reward"], config.slot.lantern_prize);
  EXPECT_EQ(player.Call(CmdEnum::CONFIG).data()["gift_status"], Json::parse("[2,0,0]"));
  EXPECT_EQ(player.Call(CmdEnum::SLOT_SUBMIT, {{"type", 2}, {"box_index", 0}}).code(), 9106);
  EXPECT_EQ(player.Call(CmdEnum::SLOT_SUBMIT, {{"type", 2}, {"box_index", 1}}).code(), 9108);

  const std::string token = spin["reward_info"]["rand_string"];
  // Another player cannot claim it.
  Player thief(fixture);
  // The refusal must leave the prize in place, because the owner claims the same token next.
  EXPECT_EQ(thief.Call(CmdEnum::RECEIVE_SLOT_REWARD, {{"rand_string", token}, {"is_double", 0}}).code(), 9007);
  const Json claim = player.Call(CmdEnum::RECEIVE_SLOT_REWARD, {{"rand_string", token}, {"is_double", 1}}).data();
  EXPECT_EQ(claim["reward_type"], 2);
  // add_reward is the whole amount after multiplying, not the extra part, while reward is the new
  // balance. A lantern_prize of 2 with a double_multiple of 3 would give 6.
  EXPECT_EQ(claim["add_reward"], config.slot.lantern_prize * config.slot.double_multiple);
  EXPECT_EQ(claim["reward"], lanterns + config.slot.lantern_prize * config.slot.double_multiple);
  EXPECT_EQ(player.Call(CmdEnum::RECEIVE_SLOT_REWARD, {{"rand_string", token}, {"is_double", 1}}).code(), 9106);

  // Ad spins are limited per day, and the gift boxes start again the next day.
  for (int i = 0; i < config.slot.max_ad_count; ++i)
    EXPECT_EQ(player.Call(CmdEnum::SLOT_SUBMIT, {{"type", 1}, {"box_index", 0}}).code(), 0);
  EXPECT_EQ(player.Call(CmdEnum::SLOT_SUBMIT, {{"type", 1}, {"box_index", 0}}).code(), 9107);
  const Json slotConfig = player.Call(CmdEnum::SLOT_CONFIG).data();
  // ad_count goes up with the spins used, unlike the ad rewards' reward_count, which goes down to
  // 0.
  EXPECT_EQ(slotConfig["ad_count"], config.slot.max_ad_count);
  EXPECT_EQ(slotConfig["max_ad_count"], config.slot.max_ad_count);
  fixture.Advance(86400);
  EXPECT_EQ(player.Call(CmdEnum::CONFIG).data()["gift_status"], Json::parse("[0,0,0]"));
  EXPECT_EQ(player.Call(CmdEnum::SLOT_CONFIG).data()["ad_count"], 0);
}

class SignIn : public BackendTest {};
INSTANTIATE_BACKENDS(SignIn);

TEST_P(SignIn, OneDayPaysOnceAndTheCycleMovesWithTheServerDate) {
  ServerFixture fixture;
  Player player(fixture);
  const auto& days = fixture.server().config().sign.days;
  // Asks the server again on every call, so the result follows the moved clock. Status 2 is
  // signed, 1 can be signed today and 0 is not due.
  const auto statuses = [&] {
    std::vector<int> out;
    // The named answer keeps the list alive during the loop; looping straight over the call's
    // result could leave it dangling.
    const Answer answer = player.Call(CmdEnum::SIGN_CONFIG);
    for (const auto& day : answer.data()["list"]) out.push_back(day["status"]);
    return out;
  };
  EXPECT_EQ(statuses(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(player.Call(CmdEnum::SIGN_REWARD, {{"day", 2}, {"ad_mutiple", 0}}).code(), 9108);
  Json reward = player.Call(CmdEnum::SIGN_REWARD, {{"day", 1}, {"ad_mutiple", 0}}).data();
  EXPECT_EQ(reward["add_coin"], days[0].reward);
  EXPECT_EQ(reward["reward"], days[0].reward);
  EXPECT_EQ(player.Call(CmdEnum::SIGN_REWARD, {{"day", 1}, {"ad_mutiple", 0}}).code(), 9106);
  EXPECT_EQ(statuses(), (std::vector<int>{2, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(player.Call(CmdEnum::CONFIG).data()["sign_status"], 0);

  fixture.Advance(86400);
  EXPECT_EQ(statuses(), (std::vector<int>{2, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(player.Call(CmdEnum::CONFIG).data()["sign_status"], 1);
  // With ad_mutiple set to 1 the day's prize is multiplied by that day's own ad_mutiple; with 0,
  // as on day 1, it is paid as it stands.
  reward = player.Call(CmdEnum::SIGN_REWARD, {{"day", 2}, {"ad_mutiple", 1}}).data();
  EXPECT_EQ(reward["add_prop"], days[1].prop * days[1].ad_mutiple);
  EXPECT_EQ(reward["reward_type"], 2);

  // A missed day starts the cycle again.
  fixture.Advance(2 * 86400);
  // Day 2 was signed two days ago, so exactly one day lies unsigned between, which is enough to
  // restart.
  EXPECT_EQ(statuses(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
}

class Shop : public BackendTest {};
INSTANTIATE_BACKENDS(Shop);

TEST_P(Shop, BuysCoinPacksOfLanternsAndEnergyAndRefusesTheRest) {
  GameConfig config = TestConfig();
  // Enough for two packs and no third: both cost 300, so 700 falls to 400 and then 100, and the
  // next hints_10 is refused for lack of coins.
  config.player.start_coin = 700;
  ServerFixture fixture(config);
  Player player(fixture);
  const auto buy = [&](const char* id) { return player.Call(CmdEnum::BUY_SHOP_ITEM, {{"token", ""}, {"order_id", ""}, {"product_id", id}, {"payload", ""}}); };
  Answer answer = buy("hints_10");
  EXPECT_EQ(answer.data(), (Json{{"type", 1}, {"add_num", 10}, {"coin", 400}}));
  answer = buy("energy_10");
  EXPECT_EQ(answer.data(), (Json{{"type", 2}, {"add_num", 10}, {"coin", 100}}));
  EXPECT_EQ(buy("hints_10").code(), 9102);
  EXPECT_EQ(buy("gold_bars").code(), 9105);
  const Json profile = player.Call(CmdEnum::CONFIG).data();
  // Still 100 after both refusals, so neither the unaffordable nor the unknown product took any
  // coins.
  EXPECT_EQ(profile["coin"], 100);
  EXPECT_EQ(profile["prop"], config.player.start_prop + 10);
  EXPECT_EQ(profile["energy"]["energy"], config.player.start_energy + 10);  // above the cap is allowed
}

class Rank : public BackendTest {};
INSTANTIATE_BACKENDS(Rank);

TEST_P(Rank, PlayersAreOrderedByDanThenStarsWithTheirOwnPlace) {
  ServerFixture fixture;
  // The order of these two lines matters: a must be the older account, since nothing else
  // separates the two players.
  Player a(fixture);
  Player b(fixture);
  // The question is asked as b, so self must describe b, although a leads the list.
  const Json rank = b.Call(CmdEnum::RANK).data();
  ASSERT_EQ(rank["list"].size(), 2u);
  EXPECT_EQ(rank["list"][0]["user_id"], a.user_id());  // equal dan and stars: the older account first
  EXPECT_EQ(rank["list"][0]["rank"], 1);
  EXPECT_EQ(rank["self"]["rank"], 2);
  EXPECT_EQ(rank["self"]["user_id"], b.user_id());
  EXPECT_EQ(rank["self"]["dan"], (Json{{"dan", 1}, {"star", 1}}));
}

}  // namespace
}  // namespace pellumo::server::test
