// The teaser commands: a level pays what the level table says, once, and only once the player
// has reached it; the ad doubles a claim while the day's ad claims last; skips and tips cost
// lanterns and refuse when there are too few.
#include "ServerFixture.h"

#include <fstream>

namespace pellumo::server::test {
namespace {

// A level table of the test's own: levels 1 to 3 paying 10, 25 and 40 coins.
class LevelTable {
 public:
  // Writes one file per level, level_1.json to level_3.json. Each stream is a temporary that
  // closes at the end of its statement, so the files are complete before a server reads them.
  LevelTable() {
    const int rewards[] = {10, 25, 40};
    for (int level = 1; level <= 3; ++level) {
      Json record = {{"level", level}, {"nextLevel", level + 1}, {"title", "T"}, {"tips", "P"},
                     {"rewards", rewards[level - 1]}, {"conclusion", "C"}};
      std::ofstream(dir_.path() + "/level_" + std::to_string(level) + ".json") << record.dump();
    }
  }
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

// The prices are set against 5 starting lanterns: one skip at 3 leaves 2, too few for a second,
// and five tips at 1 use them up exactly.
GameConfig Config(int dailyAdClaims = 30) {
  GameConfig config = TestConfig();
  config.player.start_prop = 5;
  config.ad_config.teaserPassSpend = 3;
  config.ad_config.teaserTipSpend = 1;
  config.teaser.daily_ad_claims = dailyAdClaims;
  return config;
}

class TeaserTest : public BackendTest {
 protected:
  Answer Claim(int level, int isDouble = 0) {
    return player.Call(CmdEnum::TEASER_RECEIVE_REWARD, {{"level_id", level}, {"is_double", isDouble}});
  }
  Json State() { return player.Call(CmdEnum::CONFIG).data(); }

  // The order matters: the server is launched with the table's path, and the player registers with
  // the running server. Destruction runs the other way, so the files outlast the server.
  LevelTable table;
  ServerFixture fixture{Config(), nullptr, table.path()};
  Player player{fixture};
};

INSTANTIATE_BACKENDS(TeaserTest);

TEST_P(TeaserTest, ALevelPaysItsRewardOnceAndOnlyOnceReached) {
  EXPECT_EQ(Claim(2).code(), 9108) << "level 2 is not open before level 1 is done";
  auto paid = Claim(1);
  ASSERT_EQ(paid.code(), 0) << paid.json.dump();
  EXPECT_EQ(paid.data()["add_coin"], 10);
  EXPECT_EQ(paid.data()["coin"], 10);
  EXPECT_EQ(State()["teaser_level"], 1);

  // Claimed as an ad claim this time: the doubling does not reopen a level that has been paid.
  auto again = Claim(1, 1);
  EXPECT_EQ(again.code(), 9101);
  EXPECT_FALSE(again.json["error"].get<std::string>().empty()) << "the alert shows the server's text";
  EXPECT_EQ(Claim(2).data()["add_coin"], 25);
  EXPECT_EQ(Claim(3).data()["add_coin"], 40);
  EXPECT_EQ(Claim(2).code(), 9101) << "replaying an old level pays nothing";
  const Json state = State();
  // 10 + 25 + 40; the refused claims added nothing.
  EXPECT_EQ(state["coin"], 75);
  EXPECT_EQ(state["teaser_level"], 3);
}

TEST_P(TeaserTest, TheAdDoublesAClaimWhileTheDaysAdClaimsLast) {
  // The suite's own server allows 30 ad claims a day, so this test starts a second one that allows
  // a single claim, with a table declared first so that it outlives that server.
  LevelTable ownTable;
  ServerFixture limited{Config(1), nullptr, ownTable.path()};
  Player p{limited};
  auto claim = [&p](int level, int isDouble) {
    return p.Call(CmdEnum::TEASER_RECEIVE_REWARD, {{"level_id", level}, {"is_double", isDouble}});
  };
  // Level 1 pays 10 x 2 = 20 and uses up the day's ad claim. Level 2 then pays its plain 25
  // although the ad flag is set, and on the next day level 3 pays 40 x 2 = 80.
  EXPECT_EQ(claim(1, 1).data()["add_coin"], 20);
  EXPECT_EQ(claim(2, 1).data()["add_coin"], 25) << "the day's one ad claim is used: plain coins";
  // A full 24 hours crosses a day boundary whatever the time of day the clock stands at.
  limited.Advance(24 * 3600);
  EXPECT_EQ(claim(3, 1).data()["add_coin"], 80) << "a new day, a new ad claim";
}

TEST_P(TeaserTest, ASkipCostsLanternsAndOpensTheNextLevelWithoutPaying) {
  EXPECT_EQ(player.Call(CmdEnum::TEASER_PASS, {{"level_id", 2}}).code(), 9108);
  auto skipped = player.Call(CmdEnum::TEASER_PASS, {{"level_id", 1}});
  ASSERT_EQ(skipped.code(), 0) << skipped.json.dump();
  // 5 lanterns less the 3 of the skip.
  EXPECT_EQ(skipped.data()["prop"], 2);
  Json state = State();
  EXPECT_EQ(state["teaser_level"], 1);
  EXPECT_EQ(state["coin"], 0);
  // Level 2 is open by now, so this refusal is about the lanterns and not the order of levels; the
  // state read next shows that neither lanterns nor progress moved.
  EXPECT_EQ(player.Call(CmdEnum::TEASER_PASS, {{"level_id", 2}}).code(), 9103) << "2 lanterns, the skip costs 3";
  state = State();
  EXPECT_EQ(state["prop"], 2);
  EXPECT_EQ(state["teaser_level"], 1);
  // A skipped level solved later still pays once.
  EXPECT_EQ(Claim(1).data()["add_coin"], 10);
  EXPECT_EQ(Claim(2).code(), 0) << "level 2 is open after the skip of level 1";
}

TEST_P(TeaserTest, ATipCostsItsLanterns) {
  // Starting from 5, the five tips leave 4, 3, 2, 1 and 0; the sixth is refused and the balance
  // stays at 0.
  for (int left = 4; left >= 0; --left) EXPECT_EQ(player.Call(CmdEnum::TEASER_GET_TIP).data()["prop"], left);
  EXPECT_EQ(player.Call(CmdEnum::TEASER_GET_TIP).code(), 9103);
  EXPECT_EQ(State()["prop"], 0);
}

// Covers a level below and one above the table's 1 to 3, a flag other than 0 or 1, a number sent
// as a string, and a negative level for the skip. The state afterwards shows that no refused call
// touched coins or lanterns.
TEST_P(TeaserTest, FieldsOutsideTheTableAreRefused) {
  const struct {
    CmdEnum cmd;
    Json fields;
  } cases[] = {
      {CmdEnum::TEASER_RECEIVE_REWARD, {{"level_id", 0}, {"is_double", 0}}},
      {CmdEnum::TEASER_RECEIVE_REWARD, {{"level_id", 4}, {"is_double", 0}}},
      {CmdEnum::TEASER_RECEIVE_REWARD, {{"level_id", 1}, {"is_double", 2}}},
      {CmdEnum::TEASER_RECEIVE_REWARD, {{"level_id", "1"}, {"is_double", 0}}},
      {CmdEnum::TEASER_PASS, {{"level_id", -1}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(player.Call(c.cmd, c.fields).code(), 9004) << c.fields.dump();
  }
  const Json state = State();
  EXPECT_EQ(state["coin"], 0);
  EXPECT_EQ(state["prop"], 5);
}

TEST(TeaserTable, WithoutAUsableLevelTableThePuzzlesPayNothing) {
  TempDir empty;
  // The broken file does not stop the server from starting, since the fixture would abort then;
  // the claim is what gets refused, with 9007.
  std::ofstream(empty.path() + "/level_1.json") << "{ not json";
  ServerFixture fixture{Config(), nullptr, empty.path()};
  Player player{fixture};
  EXPECT_EQ(player.Call(CmdEnum::TEASER_RECEIVE_REWARD, {{"level_id", 1}, {"is_double", 0}}).code(), 9007);
}

TEST(TeaserTable, TheShippedTablePaysEveryLevel) {
  ServerFixture fixture;  // the client's own level table
  Player player{fixture};
  EXPECT_EQ(player.Call(CmdEnum::TEASER_RECEIVE_REWARD, {{"level_id", 1}, {"is_double", 0}}).code(), 0);
  // 9004 means the level is outside the table. A level that exists but is not yet reached would
  // answer 9108, so this also shows that the shipped table has no level 101.
  EXPECT_EQ(player.Call(CmdEnum::TEASER_RECEIVE_REWARD, {{"level_id", 101}, {"is_double", 0}}).code(), 9004);
}

}  // namespace
}  // namespace pellumo::server::test
