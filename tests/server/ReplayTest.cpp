// Captured bodies sent again: a body's time must lie within the request window of the server's
// clock, a body is accepted once, and a purchase order id is taken once.
#include "ServerFixture.h"

#include "server/ops/ReplayGuard.h"

namespace pellumo::server::test {
namespace {

constexpr int kExpired = 9009;
constexpr int kReplayed = 9010;

class Replay : public BackendTest {};
INSTANTIATE_BACKENDS(Replay);

TEST_P(Replay, ABodysTimeMustBeWithinTheWindowOfTheServersClock) {
  ServerFixture fixture;
  Player player(fixture);
  const int window = fixture.server().config().server.request_window_seconds;
  ASSERT_EQ(window, 300);
  struct Case {
    std::int64_t offset;  // the body's time minus the server's
    int code;
  };
  const Case cases[] = {{-window - 1, kExpired}, {-window, 0}, {0, 0}, {window, 0}, {window + 1, kExpired},
                        {-86400 * 365, kExpired}};
  for (const Case& c : cases) {
    Json form = player.Form({});
    form["time"] = fixture.now() + c.offset;
    const Answer answer = player.CallRaw(CmdEnum::USERSTATUS, fixture.cipher().Encrypt(form.dump()), player.Headers());
    EXPECT_EQ(answer.code(), c.code) << "offset " << c.offset;
  }
}

TEST_P(Replay, ACapturedPurchaseReplayedBuysOnce) {
  GameConfig config = TestConfig();
  config.player.start_coin = 5000;
  ServerFixture fixture(config);
  Player player(fixture);
  const std::string captured =
      fixture.cipher().Encrypt(player.Form({{"token", ""}, {"order_id", ""}, {"product_id", "hints_10"}, {"payload", ""}}).dump());
  std::vector<int> codes;
  for (int i = 0; i < 4; ++i) codes.push_back(player.CallRaw(CmdEnum::BUY_SHOP_ITEM, captured, player.Headers()).code());
  EXPECT_EQ(codes, (std::vector<int>{0, kReplayed, kReplayed, kReplayed}));
  EXPECT_EQ(player.Call(CmdEnum::CONFIG).data()["coin"], 5000 - 300);

  // Fresh bodies that repeat an order id buy once too; an empty order id (coin purchases) is not one.
  const Json order = {{"token", ""}, {"order_id", "order-42"}, {"product_id", "energy_10"}, {"payload", ""}};
  EXPECT_EQ(player.Call(CmdEnum::BUY_SHOP_ITEM, order).code(), 0);
  EXPECT_EQ(player.Call(CmdEnum::BUY_SHOP_ITEM, order).code(), kReplayed);
  Player other(fixture);
  EXPECT_EQ(other.Call(CmdEnum::BUY_SHOP_ITEM, order).code(), kReplayed) << "an order id is taken server-wide";
  EXPECT_EQ(player.Call(CmdEnum::BUY_SHOP_ITEM, {{"product_id", "hints_10"}}).code(), 0);
  EXPECT_EQ(player.Call(CmdEnum::CONFIG).data()["coin"], 5000 - 300 - 300 - 300);
}

TEST_P(Replay, AReplayOutsideTheWindowIsStaleAndTheMemoryEmptiesWithTime) {
  ServerFixture fixture;
  Player player(fixture);
  const std::string captured = fixture.cipher().Encrypt(player.Form({}).dump());
  EXPECT_EQ(player.CallRaw(CmdEnum::USERSTATUS, captured, player.Headers()).code(), 0);
  EXPECT_EQ(player.CallRaw(CmdEnum::USERSTATUS, captured, player.Headers()).code(), kReplayed);
  fixture.Advance(301);
  EXPECT_EQ(player.CallRaw(CmdEnum::USERSTATUS, captured, player.Headers()).code(), kExpired);
}

TEST(ReplayGuard, AFullMemoryRefusesWhatItHadToForgetAndNothingFresh) {
  ReplayGuard guard({300, 3});
  const auto nonce = [](std::uint8_t n) {
    ReplayGuard::Nonce value{};
    value.fill(n);
    return value;
  };
  using V = ReplayGuard::Verdict;
  const std::int64_t now = 10000;
  EXPECT_EQ(guard.Check(now - 10, nonce(1), now), V::FRESH);
  EXPECT_EQ(guard.Check(now - 5, nonce(2), now), V::FRESH);
  EXPECT_EQ(guard.Check(now, nonce(3), now), V::FRESH);
  EXPECT_EQ(guard.Check(now, nonce(3), now), V::REPLAYED);
  EXPECT_EQ(guard.Check(now + 1, nonce(4), now), V::FRESH);  // full: nonce 1 (time now-10) is dropped
  EXPECT_EQ(guard.size(), 3u);
  EXPECT_EQ(guard.Check(now - 10, nonce(1), now), V::STALE) << "the dropped body cannot come back";
  EXPECT_EQ(guard.Check(now - 10, nonce(9), now), V::STALE) << "nor anything as old";
  EXPECT_EQ(guard.Check(now - 4, nonce(5), now), V::FRESH) << "newer bodies still pass";
  EXPECT_EQ(guard.Check(now - 301, nonce(6), now), V::STALE);
  // Once their times leave the window the remembered bodies are forgotten.
  EXPECT_EQ(guard.Check(now + 400, nonce(7), now + 400), V::FRESH);
  EXPECT_EQ(guard.size(), 1u);
  // A window of 0 checks nothing.
  ReplayGuard off({0, 3});
  EXPECT_EQ(off.Check(0, nonce(1), now), V::FRESH);
  EXPECT_EQ(off.Check(0, nonce(1), now), V::FRESH);
}

}  // namespace
}  // namespace pellumo::server::test
