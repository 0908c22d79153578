// The draw's winner function and the slot's spins are fair and fixed by their inputs: over many
// periods each participant (and the house) wins in proportion to its weight, any change of the
// seed or of a stake changes the published digest, and the same inputs always give the same
// outcome. Also the calendar that places each period's closing and draw.
#include "server/rules/DrawRules.h"
#include "server/rules/FairDraw.h"
#include "server/rules/SlotRules.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace pellumo::server {
namespace {

Seed SeedFrom(std::mt19937_64& rng) {
  Seed seed{};
  for (auto& byte : seed) byte = static_cast<std::uint8_t>(rng());
  return seed;
}

// 10,000 periods with the same stakes and fresh seeds (from a fixed generator, so the test always
// sees the same draws). Weights: house 5000, player 1 1000 (two stakes), player 2 2500, player 3
// 1500. Pearson's chi-square over the four outcomes has 3 degrees of freedom; at the 0.001 level
// its critical value is 16.266, so a fair draw fails this with probability 1 in 1000 for a
// random set of seeds, and this fixed set was not chosen to pass. A draw that ignored the house,
// or counted stakes instead of coins, lands far beyond it (chi-square in the thousands).
TEST(DrawWinner, WinsFollowTheWeightsWithTheHouseIncluded) {
  const int house = 5000;
  const std::vector<DrawStakeInput> stakes = {{1, 600}, {2, 2500}, {3, 1500}, {1, 400}};
  const std::map<int, double> share = {{0, 0.50}, {1, 0.10}, {2, 0.25}, {3, 0.15}};
  constexpr int kPeriods = 10000;
  std::mt19937_64 rng(20260314);
  std::map<int, int> wins;
  for (int period = 1; period <= kPeriods; ++period) {
    const DrawResult result = DrawWinner(SeedFrom(rng), 4, period, house, stakes);
    ASSERT_EQ(result.total_weight, 10000);
    ASSERT_TRUE(result.roll >= 0 && result.roll < 10000);
    ++wins[result.winner_user_id];
  }
  double chiSquare = 0;
  for (const auto& [who, p] : share) {
    const double expected = p * kPeriods;
    chiSquare += (wins[who] - expected) * (wins[who] - expected) / expected;
  }
  RecordProperty("chi_square", std::to_string(chiSquare));
  RecordProperty("wins", std::to_string(wins[0]) + " " + std::to_string(wins[1]) + " " + std::to_string(wins[2]) + " " +
                             std::to_string(wins[3]));
  EXPECT_LT(chiSquare, 16.266) << "house " << wins[0] << ", players " << wins[1] << " " << wins[2] << " " << wins[3];
  EXPECT_EQ(wins.size(), 4u);
}

TEST(DrawWinner, TheRollPicksTheStakeWhoseRangeHoldsItAndAnyInputChangesTheDigest) {
  std::mt19937_64 rng(5);
  const Seed seed = SeedFrom(rng);
  const std::vector<DrawStakeInput> stakes = {{7, 100}, {8, 300}, {7, 50}};
  const DrawResult result = DrawWinner(seed, 1, 3, 200, stakes);
  // The ranges: house [0,200), stake 1 [200,300), stake 2 [300,600), stake 3 [600,650).
  const int expectedSeq = result.roll < 200 ? 0 : result.roll < 300 ? 1 : result.roll < 600 ? 2 : 3;
  EXPECT_EQ(result.winner_seq, expectedSeq);
  EXPECT_EQ(result.winner_user_id, expectedSeq == 0 ? 0 : stakes[static_cast<std::size_t>(expectedSeq - 1)].user_id);
  // Deterministic.
  EXPECT_EQ(DrawWinner(seed, 1, 3, 200, stakes).digest, result.digest);
  EXPECT_EQ(DrawWinner(seed, 1, 3, 200, stakes).roll, result.roll);

  Seed otherSeed = seed;
  otherSeed[31] ^= 1;
  struct Change {
    const char* what;
    DrawResult changed;
  };
  const Change changes[] = {
      {"seed", DrawWinner(otherSeed, 1, 3, 200, stakes)},
      {"ticket", DrawWinner(seed, 2, 3, 200, stakes)},
      {"period", DrawWinner(seed, 1, 4, 200, stakes)},
      {"house weight", DrawWinner(seed, 1, 3, 201, stakes)},
      {"a stake's coins", DrawWinner(seed, 1, 3, 200, {{7, 100}, {8, 301}, {7, 50}})},
      {"a stake's player", DrawWinner(seed, 1, 3, 200, {{7, 100}, {9, 300}, {7, 50}})},
      {"the order", DrawWinner(seed, 1, 3, 200, {{8, 300}, {7, 100}, {7, 50}})},
      {"a stake left out", DrawWinner(seed, 1, 3, 200, {{7, 100}, {8, 300}})},
  };
  for (const auto& c : changes) EXPECT_NE(c.changed.digest, result.digest) << c.what;

  // Nothing to draw: nobody wins.
  const DrawResult empty = DrawWinner(seed, 1, 3, 0, {});
  EXPECT_EQ(empty.total_weight, 0);
  EXPECT_EQ(empty.winner_user_id, 0);
}

TEST(FairStream, BelowIsUniformIncludingSizesThatDoNotDivideTwoToThe64) {
  Seed seed{};
  seed.fill(3);
  FairStream stream(seed, "uniformity");
  // n = 3 * 2^62 + 1 would be badly biased by a plain modulo; small n are checked by counts.
  const std::uint64_t big = (std::uint64_t{3} << 62) + 1;
  int upperHalf = 0;
  for (int i = 0; i < 4000; ++i) {
    const std::uint64_t x = stream.Below(big);
    ASSERT_LT(x, big);
    if (x >= big / 2) ++upperHalf;
  }
  // Fair: about half in the upper half (a plain modulo would put three eighths there).
  EXPECT_NEAR(upperHalf, 2000, 200);
  int counts[6] = {};
  for (int i = 0; i < 6000; ++i) ++counts[stream.Below(6)];
  for (const int count : counts) EXPECT_NEAR(count, 1000, 150);
  EXPECT_EQ(stream.Below(1), 0u);
}

TEST(SlotSpin, TheSameSeedAndNonceGiveTheSameSpinAndEveryNonceAndTableItsOwnDigest) {
  const GameConfig config;
  Seed seed{};
  seed.fill(9);
  std::set<std::string> digests;
  for (int nonce = 1; nonce <= 50; ++nonce) {
    const std::string message = SlotMessage(12, 20254, nonce, 1, 1, config.slot.ad_weights, PrizeTable(config, 1));
    FairStream first(seed, message), again(seed, message);
    const SlotOutcome a = SpinSlot(config.slot.ad_weights, PrizeTable(config, 1), first);
    const SlotOutcome b = SpinSlot(config.slot.ad_weights, PrizeTable(config, 1), again);
    EXPECT_EQ(a.multiples, b.multiples);
    EXPECT_EQ(a.reward, b.reward);
    digests.insert(first.Digest());
  }
  EXPECT_EQ(digests.size(), 50u);

  // The table the spin is drawn from is part of what the digest covers.
  auto digestOf = [&seed](const std::vector<SlotWeight>& weights, const SlotPrizeTable& prizes) {
    return FairStream(seed, SlotMessage(12, 20254, 1, 1, 1, weights, prizes)).Digest();
  };
  const std::string published = digestOf(config.slot.ad_weights, PrizeTable(config, 1));
  auto weights = config.slot.ad_weights;
  weights.front().weight += 1;
  auto prizes = PrizeTable(config, 1);
  prizes.back() += 1;
  EXPECT_NE(digestOf(weights, PrizeTable(config, 1)), published) << "a weight";
  EXPECT_NE(digestOf(config.slot.ad_weights, prizes), published) << "a prize";
}

TEST(DrawCalendar, PeriodsCloseBeforeTheirDrawAndDrawOnTheTicketsTimes) {
  // 2025-06-15 15:06:40 UTC; the draws below are given in UTC.
  const std::int64_t t = 1'750'000'000;
  const std::int64_t midnight = 1'749'945'600;  // 2025-06-15 00:00 UTC
  struct Case {
    const char* what;
    DrawTicketSettings ticket;
    int offset_minutes;
    std::int64_t opened_at;
    std::int64_t draws_at;
  };
  const Case cases[] = {
      {"hourly, on the hour", {1, 1, "$", 0, {1, 2, 3}, 3600, 0, 3000, 0}, 0, t, midnight + 16 * 3600},
      {"hourly, closed already: the next hour", {1, 1, "$", 0, {1, 2, 3}, 3600, 0, 300, 0}, 0, t, midnight + 17 * 3600},
      {"opened at a draw: one round later", {1, 1, "$", 0, {1, 2, 3}, 3600, 0, 3000, 0}, 0, midnight + 16 * 3600,
       midnight + 17 * 3600},
      {"three-hourly", {1, 1, "$", 0, {1, 2, 3}, 10800, 0, 10000, 0}, 0, t, midnight + 18 * 3600},
      {"daily at 20:00", {1, 1, "$", 0, {1, 2, 3}, 86400, 72000, 82800, 0}, 0, t, midnight + 20 * 3600},
      {"daily at 20:00 in UTC+8 (12:00 UTC), past: tomorrow", {1, 1, "$", 0, {1, 2, 3}, 86400, 72000, 82800, 0}, 480,
       t, midnight + 86400 + 12 * 3600},
      {"daily at 20:00 in UTC-5 (01:00 UTC next day)", {1, 1, "$", 0, {1, 2, 3}, 86400, 72000, 82800, 0}, -300, t,
       midnight + 86400 + 3600},
  };
  for (const auto& c : cases) {
    const std::int64_t draw = DrawAtFor(c.ticket, c.offset_minutes, c.opened_at);
    EXPECT_EQ(draw, c.draws_at) << c.what;
    EXPECT_GT(ClosesAt(c.ticket, draw), c.opened_at) << c.what;
  }
  EXPECT_EQ(DrawTimeText(t, 0), "2025-06-15 15:06");
  EXPECT_EQ(DrawTimeText(t, 480), "2025-06-15 23:06");
}

TEST(DrawCalendar, RoundsAreNamedAndChancesAreShares) {
  const std::pair<int, const char*> rounds[] = {
      {3600, "hour"}, {10800, "3 hours"}, {86400, "day"}, {172800, "2 days"}, {1800, "30 minutes"}, {90, "90 seconds"}};
  for (const auto& [seconds, text] : rounds) EXPECT_EQ(RoundText(seconds), text) << seconds;
  struct Chance {
    std::int64_t own, total, house;
    int perMille;
  };
  const Chance chances[] = {
      {0, 500, 1000, 0},      {100, 100, 0, 1000},  {100, 100, 900, 100}, {200, 900, 1000, 105},
      {1, 1, 1000000, 1},     // a stake is never shown as no chance
      {299, 1000, 0, 299},
  };
  for (const auto& c : chances)
    EXPECT_EQ(ChancePerMille(c.own, c.total, c.house), c.perMille) << c.own << "/" << c.total << "+" << c.house;
}

}  // namespace
}  // namespace pellumo::server
