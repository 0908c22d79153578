// The commands several screens share, against the real server: ad rewards of each kind, the
// offer-wall claim, and the mail list with its cache.

#include "ClientFixture.h"
#include "core/panels/ModuleManager.h"
#include "core/state/PlayerStateManager.h"
#include "protocol/wire/BodyCipher.h"
#include "server/http/LoopbackClient.h"

namespace protocoltest {
namespace {

using pellumo::ModuleManager;
using pellumo::ModuleType;
using pellumo::RewardAnimationType;
using pellumo::RewardType;
namespace pw = pellumo::wire;

// Runs shared commands from a client that has finished its start-up chain, so the user id,
// balances and advertising counts are cached before a test begins. The tests snapshot or alter
// that cache, send a command through the proxy, and compare the new cache, the events and the
// panels with the recorded answer. Offer-wall credit comes in by a separate route: Postback signs
// a callback and sends it straight to the server, and the client learns of it by asking for its
// user status.
class RewardCommandsTest : public ClientFixture {
 protected:
  void SetUp() override {
    ClientFixture::SetUp();
    Launch();
    ASSERT_TRUE(RunChain());
  }
  // Credits an offer-wall task the way the provider does, server to server.
  void Postback(const std::string& transactionId, int amount) {
    // Needs a completed registration, since the credit is booked to the stored user id.
    const int user = pellumo::PlayerStateManager::Instance().UserId();
    // The signed text joins user, transaction, amount and platform with colons; for user 7,
    // Postback("a1", 100) signs "7:a1:100:1". The last field must match platform_id in the query.
    const std::string message = std::to_string(user) + ":" + transactionId + ":" + std::to_string(amount) + ":1";
    const std::string sig = pw::TkSigner(keys_.offerwall_secret).Sign(message);
    // Connects to the server's own port, so the call does not show up among the proxy's exchanges.
    pellumo::server::LoopbackClient client("127.0.0.1", server_->server().port());
    // The transaction id is put into the query unescaped, so use plain letters and digits.
    auto r = client.Send("GET",
                         "/offerwall/postback?user_id=" + std::to_string(user) + "&transaction_id=" + transactionId +
                             "&amount=" + std::to_string(amount) + "&platform_id=1&sig=" + sig,
                         {}, "");
    ASSERT_EQ(r.status, 200) << r.body;
  }
};

// For each key, the expected state is built from a copy taken before the request plus the values
// in the answer, then compared with the cache.
TEST_F(RewardCommandsTest, EachAdRewardKindUpdatesItsBalanceAndOnlyItsRemainingCount) {
  using Count = pw::AdReward pw::AdBannerConfig::*;
  // Member pointers let one loop read the same field from the old copy and from the live cache.
  // ad_free_match is listed although no case rewards it, so it must stay still throughout.
  const Count counts[] = {&pw::AdBannerConfig::ad_reward, &pw::AdBannerConfig::ad_prop_reward,
                          &pw::AdBannerConfig::ad_energy_reward, &pw::AdBannerConfig::not_enough_prop_reward,
                          &pw::AdBannerConfig::ad_free_match, &pw::AdBannerConfig::teaser_gift_lantern};
  struct Case {
    const char* key;
    RewardType kind;
    Count count;  // the remaining count the answer sets; null for none
    std::vector<EventType> events;
  };
  const Case cases[] = {
      {"ad_reward", RewardType::COIN, &pw::AdBannerConfig::ad_reward, {EventType::UPDATE_COIN, EventType::AD_REWARD}},
      {"ad_prop_reward", RewardType::LANTERN, &pw::AdBannerConfig::ad_prop_reward,
       {EventType::UPDATE_LANTERN, EventType::AD_REWARD}},
      {"ad_energy_reward", RewardType::ENERGY, &pw::AdBannerConfig::ad_energy_reward,
       {EventType::UPDATE_ENEYGY, EventType::AD_REWARD}},
      {"not_enough_prop_reward", RewardType::LANTERN, &pw::AdBannerConfig::not_enough_prop_reward,
       {EventType::UPDATE_LANTERN, EventType::AD_REWARD}},
      {"teaser_gift_lantern", RewardType::LANTERN, nullptr, {EventType::UPDATE_LANTERN, EventType::AD_REWARD}},
  };
  // Distinct daily limits, so that a count set from another key's answer shows.
  Quit();
  // With limits of 10 to 60, a count written to the wrong field stands out: the ad_reward
  // remainder cannot exceed 10, while ad_prop_reward starts from 20.
  StartServer({{"ad_config",
                {{"ad_reward", {{"reward_count", 10}}},
                 {"ad_prop_reward", {{"reward_count", 20}}},
                 {"ad_energy_reward", {{"reward_count", 30}}},
                 {"not_enough_prop_reward", {{"reward_count", 40}}},
                 {"ad_free_match", {{"reward_count", 50}}},
                 {"teaser_gift_lantern", {{"reward_count", 60}}}}}});
  // SetUp's client ran against the earlier server; this launch loads the new limits into the
  // cache.
  Launch();
  ASSERT_TRUE(RunChain());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    events_.Clear();
    // A panel left open by a lantern case would fail the next one: ad_energy_reward follows
    // ad_prop_reward and expects no animation.
    ModuleManager::Instance().Hide(ModuleType::RewardAnimationPanel);
    // Both are copies, since the request changes the cached objects in place.
    const pw::AdBannerConfig adBefore = *http().AdBannerConfig();
    const pw::ConfigData configBefore = *http().ConfigData();

    http().RequestAdBannerReward(c.key);
    EXPECT_TRUE(PanelVisible(ModuleType::LoadingPanel));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(PanelVisible(ModuleType::LoadingPanel));
    EXPECT_EQ(LastRequest(CmdEnum::AD_BANNER_REWARD)["reward_key"], c.key);
    const Json answer = LastAnswerData(CmdEnum::AD_BANNER_REWARD);
    ASSERT_EQ(answer["reward_type"], static_cast<int>(c.kind));

    EXPECT_EQ(events_.Announcements(), c.events);
    EXPECT_EQ(events_.Only<RewardType>(EventType::AD_REWARD), c.kind);
    EXPECT_TRUE(events_.Only<ServerReturn>(EventType::SERVER_RETURN).isSuccess);
    const pw::ConfigData& config = *http().ConfigData();
    // Starts from the old configuration and changes just the rewarded balance, so the full
    // comparison below catches a change to any other field.
    pw::ConfigData expected = configBefore;
    switch (c.kind) {
      case RewardType::COIN:
        // reward is the new total and is stored as it is; add_reward is the difference, and that
        // is what UPDATE_COIN carries.
        expected.coin = answer["reward"];
        EXPECT_EQ(events_.Only<int>(EventType::UPDATE_COIN), answer["add_reward"].get<int>());
        break;
      case RewardType::LANTERN: expected.prop = answer["reward"]; break;
      case RewardType::ENERGY:
        expected.energy.energy = answer["reward"];
        // An energy answer also renews the cd value next to the balance.
        expected.energy.cd = answer["cd"];
        break;
    }
    EXPECT_EQ(config, expected) << "only the rewarded balance changes";
    // Guards against a reward of zero, which would let the comparison above pass without any
    // update.
    EXPECT_NE(config, configBefore);
    for (Count count : counts) {
      const int now = (http().AdBannerConfig()->*count).reward_count;
      // For teaser_gift_lantern the pointer is null and equals no entry, so all six counts are
      // checked as unchanged.
      if (count == c.count) {
        EXPECT_EQ(now, answer["reward_remaining_num"].get<int>());
        EXPECT_NE(now, (adBefore.*count).reward_count) << "a view was used";
      } else {
        EXPECT_EQ(now, (adBefore.*count).reward_count) << "another key's count moved";
      }
    }
    EXPECT_EQ(PanelVisible(ModuleType::RewardAnimationPanel), c.kind == RewardType::LANTERN);
    if (c.kind == RewardType::LANTERN) {
      EXPECT_EQ(RewardAnimation(), RewardAnimationType::LANTERN);
    }
  }
}

// The change is worked out against the cached balance, not taken from the amount paid, so it can
// be negative.
TEST_F(RewardCommandsTest, AnOfferWallClaimBelowTheCachedBalanceAnnouncesANegativeChange) {
  Postback("a1", 100);
  Postback("b2", 50);
  // The postbacks went to the server alone; this request brings the two open tasks into the
  // client's cache.
  http().RequestUserStatus();
  ASSERT_TRUE(Settle());
  ASSERT_EQ(http().UserStatusData()->data.fyber_offer_wall_reward.size(), 2u);
  // The cached balance is ahead of the server's by more than the claim pays.
  http().ConfigData()->coin += 1000;
  // Read after the 1000 were added, so it is the inflated balance.
  const int cached = http().ConfigData()->coin;
  events_.Clear();

  // Several tasks are claimed in one request, their ids joined by commas.
  http().RequestOfferWallReceive("a1,b2");
  EXPECT_TRUE(PanelVisible(ModuleType::LoadingPanel));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(LastRequest(CmdEnum::OFFERWALLRECEIVE)["transaction_id"], "a1,b2");
  const int userCoin = LastAnswerData(CmdEnum::OFFERWALLRECEIVE)["user_coin"];
  // Take off the artificial 1000 and add the two rewards, 100 + 50.
  EXPECT_EQ(userCoin, cached - 1000 + 150);
  EXPECT_EQ(http().ConfigData()->coin, userCoin);
  EXPECT_EQ(events_.Announcements(), std::vector<EventType>{EventType::UPDATE_COIN});
  const int change = events_.Only<int>(EventType::UPDATE_COIN);
  // With the numbers above this is 150 - 1000 = -850.
  EXPECT_EQ(change, userCoin - cached);
  EXPECT_LT(change, 0);
  EXPECT_EQ(RewardAnimation(), RewardAnimationType::COIN);
  EXPECT_TRUE(http().UserStatusData()->data.fyber_offer_wall_reward.empty())
      << "the paid tasks are not offered again";
}

TEST_F(RewardCommandsTest, OpeningTheMailTwiceShowsTheCacheAtOnceAndRefreshesItSilently) {
  events_.Clear();
  http().RequestMessage(1, 12);
  // Read before Settle, so a SERVER_RETURN here could only have come from a cache.
  EXPECT_TRUE(events_.ServerReturns().empty()) << "nothing cached yet: the panel waits for the answer";
  EXPECT_TRUE(PanelVisible(ModuleType::LoadingPanel));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(events_.Announcements(), std::vector<EventType>{EventType::MESSAGE});
  ASSERT_EQ(events_.ServerReturns().size(), 1u);
  EXPECT_EQ(events_.ServerReturns()[0].cmdEnum, CmdEnum::MESSAGE);
  ASSERT_NE(http().MessageItemList(), nullptr);
  ASSERT_EQ(http().MessageItemList()->size(), 1u);
  EXPECT_EQ(http().MessageItemList()->front().subject, "Welcome to Pellumo!");
  const Json first = LastRequest(CmdEnum::MESSAGE);
  // The page number travels under the key page_name.
  EXPECT_EQ(first["page_name"], 1);
  EXPECT_EQ(first["page_size"], 12);

  // Second opening: success at once from the cache, the request still goes out without the
  // cover, and its answer replaces the cache.
  http().MessageItemList()->clear();
  events_.Clear();
  http().RequestMessage(1, 12);
  // Still before Settle, so this success was reported without waiting for the server.
  ASSERT_EQ(events_.ServerReturns().size(), 1u);
  EXPECT_TRUE(events_.ServerReturns()[0].isSuccess);
  EXPECT_EQ(events_.ServerReturns()[0].cmdEnum, CmdEnum::MESSAGE);
  EXPECT_FALSE(PanelVisible(ModuleType::LoadingPanel));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(proxy_->For(PathOf(CmdEnum::MESSAGE)).size(), 2u);
  // The cache hit and the refresh together produce a single MESSAGE.
  EXPECT_EQ(events_.Announcements(), std::vector<EventType>{EventType::MESSAGE});
  EXPECT_EQ(http().MessageItemList()->size(), 1u);
}

}  // namespace
}  // namespace protocoltest
