// What a scripted client can earn: every question reaches the client with its answer, so the
// server bounds the pace (a minimum time to answer), the game (questions per game), the day
// (quiz coins, multiplied claims) and the props (two removals per question); ad spins play
// only a reached box's table, the free coins wait out their cool-down, and days change at
// midnight of the configured zone.
#include "ServerFixture.h"
#include "SharedSuites.h"

namespace pellumo::server::test {
namespace {

// The code for a choice sent before `min_answer_ms` has passed since its question was delivered.
// It is a refusal and not a verdict: the question stays open and the same choice can be sent again
// later.
constexpr int kTooFast = 9109;

GameConfig QuizConfig() {
  GameConfig config = TestConfig();
  config.player.start_energy = 100;
  return config;
}

// A quiz game of one player, answered right unless told otherwise.
class Game {
 public:
  explicit Game(Player& player) : player_(player) {}
  Answer Start() {
    const Answer answer = player_.Call(CmdEnum::GAME_START);
    if (answer.code() == 0) question_ = answer.data()["question"];
    return answer;
  }
  // Answers from the question itself, which carries its own `answer`. `Start` must have succeeded
  // first, since that is what fills `question_`.
  Answer Choose(bool right = true) {
    int choice = question_["answer"];
    // Picks a neighbouring choice that is still within 1 to 4: 1 becomes 2, 3 becomes 4, and 4
    // wraps round to 1, so it never equals the right one.
    if (!right) choice = choice % 4 + 1;
    return player_.Call(CmdEnum::BALANCE_QUIZ, {{"question_id", question_["question_id"]}, {"choice_value", choice}});
  }
  // A choice of -1 gives the question up. The verdict then has `result_type` 2.
  Answer Leave() { return player_.Call(CmdEnum::BALANCE_QUIZ, {{"question_id", question_["question_id"]}, {"choice_value", -1}}); }
  // Collects what the last verdict earned. The same answer delivers the next question, so a game
  // goes on as `Choose`, `Claim`, `Choose`, without another `Start`.
  Answer Claim(bool ad) {
    const Answer answer = player_.Call(CmdEnum::NEW_RECEIVE_REWARD, {{"is_watch_ad", ad ? 1 : 0}});
    if (answer.code() == 0) question_ = answer.data()["question"];
    return answer;
  }
  Answer Remove() { return player_.Call(CmdEnum::USE_LANTERN, {{"use_type", 0}, {"question_id", question_["question_id"]}}); }
  const Json& question() const { return question_; }

 private:
  // Not owned: the player has to outlive the game, so each test declares it first.
  Player& player_;
  // The last question delivered by `Start` or `Claim`. Refused calls leave it as it was. After the
  // last question of a game it holds the one with `question_id` 0, and later calls send that id.
  Json question_;
};

class QuizPace : public BackendTest {};
INSTANTIATE_BACKENDS(QuizPace);

TEST_P(QuizPace, AChoiceSoonerThanTheScreenAllowsIsRefusedAndCanBeSentAgain) {
  GameConfig config = QuizConfig();
  // The test clock moves in whole seconds, so 2800 ms lies between two steps: 2000 ms is refused
  // and 3000 ms is enough.
  config.quiz.min_answer_ms = 2800;
  ServerFixture fixture(config);
  Player player(fixture);
  Game game(player);
  ASSERT_EQ(game.Start().code(), 0);
  EXPECT_EQ(game.Choose().code(), kTooFast);
  fixture.Advance(2);
  EXPECT_EQ(game.Choose().code(), kTooFast) << "2 s is still too soon";
  fixture.Advance(1);
  EXPECT_EQ(game.Choose().code(), 0) << "3 s after the question the verdict comes";
  // The next question is timed from the claim that delivered it.
  ASSERT_EQ(game.Claim(false).code(), 0);
  EXPECT_EQ(game.Choose().code(), kTooFast);
  // Leaving the question is never too soon.
  const Answer left = game.Leave();
  EXPECT_EQ(left.code(), 0);
  EXPECT_EQ(left.data()["result_type"], 2);
}

class QuizDay : public BackendTest {};
INSTANTIATE_BACKENDS(QuizDay);

TEST_P(QuizDay, ClaimsMultipliedByTheAdCountAgainstADailyLimit) {
  GameConfig config = QuizConfig();
  config.quiz.daily_ad_claims = 2;
  ServerFixture fixture(config);
  Player player(fixture);
  Game game(player);
  ASSERT_EQ(game.Start().code(), 0);
  // The third claim is past the limit of 2 but is not refused: it pays the plain question coins,
  // with a multiple of 1.
  for (int claim = 1; claim <= 3; ++claim) {
    const Json verdict = game.Choose().data();
    const Json reward = game.Claim(true).data();
    const int multiple = claim <= 2 ? config.quiz.ad_multiple : 1;
    EXPECT_EQ(verdict["ad_multiple"], multiple) << "claim " << claim << ": the multiplier offered";
    EXPECT_EQ(reward["add_coin"], verdict["question_coin"].get<int>() * multiple) << "claim " << claim;
  }
  // A full day of seconds reaches the next server day from any time of day. The question answered
  // below is the one the third claim delivered.
  fixture.Advance(86400);
  EXPECT_EQ(game.Choose().data()["ad_multiple"], config.quiz.ad_multiple) << "a new day, new ad claims";
}

TEST_P(QuizDay, QuizCoinsStopAtTheDailyLimit) {
  GameConfig config = QuizConfig();
  // All entries are equal, so a right answer is worth 10 whichever entry applies.
  config.quiz.right_coins = {10, 10, 10, 10, 10};
  config.quiz.daily_coin_limit = 25;
  ServerFixture fixture(config);
  Player player(fixture);
  Game game(player);
  ASSERT_EQ(game.Start().code(), 0);
  struct Step {
    bool ad;
    int verdict_coins;
    int paid;
  };
  // 10 (total 10), 10 x 3 cut to the 15 left (25), then nothing is left.
  for (const Step step : {Step{false, 10, 10}, Step{true, 10, 15}, Step{true, 0, 0}}) {
    // The verdict quotes the coins before the ad's multiple, so the second step still shows 10
    // while 15 are left. The multiplied sum is cut to the limit when it is claimed.
    EXPECT_EQ(game.Choose().data()["question_coin"], step.verdict_coins);
    EXPECT_EQ(game.Claim(step.ad).data()["add_coin"], step.paid);
  }
  EXPECT_EQ(player.Call(CmdEnum::CONFIG).data()["coin"], 25);
  fixture.Advance(86400);
  EXPECT_EQ(game.Choose().data()["question_coin"], 10) << "the next day pays again";
}

class QuizGame : public BackendTest {};
INSTANTIATE_BACKENDS(QuizGame);

TEST_P(QuizGame, AGameEndsAfterItsMaximumOfQuestions) {
  GameConfig config = QuizConfig();
  config.quiz.max_questions_per_game = 3;
  ServerFixture fixture(config);
  Player player(fixture);
  Game game(player);
  ASSERT_EQ(game.Start().code(), 0);
  for (int asked = 1; asked <= 3; ++asked) {
    ASSERT_EQ(game.Choose().code(), 0);
    const Answer reward = game.Claim(false);
    ASSERT_EQ(reward.code(), 0);
    // An id of 0 means that no question follows: claims 1 and 2 bring a real one, claim 3 does
    // not.
    EXPECT_EQ(reward.data()["question"]["question_id"] != 0, asked < 3) << "after question " << asked;
  }
  EXPECT_EQ(game.Leave().code(), 9062) << "the game is over";
  EXPECT_EQ(game.Start().code(), 0) << "a new game can start";
}

class QuizProps : public BackendTest {};
INSTANTIATE_BACKENDS(QuizProps);

TEST_P(QuizProps, RemovingWrongChoicesStopsWhenOneIsLeft) {
  ServerFixture fixture(QuizConfig());
  Player player(fixture);
  Game game(player);
  ASSERT_EQ(game.Start().code(), 0);
  const int lanterns = player.Call(CmdEnum::CONFIG).data()["prop"];
  EXPECT_EQ(game.Remove().code(), 0);
  EXPECT_EQ(game.Remove().code(), 0);
  EXPECT_EQ(game.Remove().code(), 9107) << "three wrong choices: one must stay";
  EXPECT_EQ(player.Call(CmdEnum::CONFIG).data()["prop"], lanterns - 2) << "the refused removal costs nothing";
  ASSERT_EQ(game.Choose().code(), 0);
  ASSERT_EQ(game.Claim(false).code(), 0);
  EXPECT_EQ(game.Remove().code(), 0) << "the next question has its own two";
}

TEST_P(QuizDay, AScriptedClientAtTheFastestPaceEarnsNoMoreThanTheDayAllows) {
  GameConfig config = QuizConfig();
  // Takes the pace from a default `GameConfig` in place of the test configuration's. The three
  // seconds the loop waits must cover it, or the second choice would be refused too and there
  // would be no verdict to read.
  config.quiz.min_answer_ms = GameConfig{}.quiz.min_answer_ms;
  ServerFixture fixture(config);
  Player bot(fixture);
  Game game(bot);
  const QuizSettings& rules = fixture.server().config().quiz;
  int coins = 0;
  int multiplied = 0;
  int questions = 0;
  int tooFast = 0;
  int games = 0;
  // The coins are checked before `Start`, which opens a game as a side effect, so no game begins
  // once the limit is reached. The cap of 50 games ends the loop if the coins stop growing short
  // of it.
  while (games < 50 && coins < rules.daily_coin_limit && game.Start().code() == 0) {
    ++games;
    for (int asked = 1;; ++asked) {
      ++questions;
      if (game.Choose().code() == kTooFast) ++tooFast;  // at once, as the script tried first
      fixture.Advance(3);
      const Json verdict = game.Choose().data();
      // Counts the multiples offered. Each one is used by the ad claim that follows, so the total
      // can be compared with `daily_ad_claims`.
      if (verdict["ad_multiple"] > 1) ++multiplied;
      const Json reward = game.Claim(true).data();
      coins += reward["add_coin"].get<int>();
      if (reward["question"]["question_id"] == 0) {
        EXPECT_EQ(asked, rules.max_questions_per_game) << "a game of right answers ends at its maximum";
        break;
      }
    }
  }
  EXPECT_GE(games, 2) << "one game cannot reach the day's coins";
  EXPECT_EQ(tooFast, questions) << "every answer sent at once was refused";
  EXPECT_EQ(coins, rules.daily_coin_limit);
  EXPECT_EQ(multiplied, rules.daily_ad_claims);
  // The balance agrees with the sum of the claims, so nothing was paid beyond what the answers
  // reported.
  EXPECT_EQ(bot.Call(CmdEnum::CONFIG).data()["coin"], rules.daily_coin_limit);
}

TEST_P(Slot, AnAdSpinPlaysOnlyTheTableOfABoxReachedToday) {
  GameConfig config = QuizConfig();
  // One claimed right answer reaches box 0 alone; boxes 1 and 2 need more.
  config.ad_config.giftConfig = {1, 2, 3};
  config.slot.ad_weights = {{2, 1}};  // every ad spin lands on the box's second coin symbol
  ServerFixture fixture(config);
  Player player(fixture);
  const auto spin = [&](int box) { return player.Call(CmdEnum::SLOT_SUBMIT, {{"type", 1}, {"box_index", box}}); };
  for (int box = 0; box < 3; ++box) EXPECT_EQ(spin(box).code(), 9108) << "box " << box << " not reached";
  Game game(player);
  ASSERT_EQ(game.Start().code(), 0);
  ASSERT_EQ(game.Choose().code(), 0);
  ASSERT_EQ(game.Claim(false).code(), 0);  // box 0 READY
  struct Case {
    int box;
    int code;
  };
  for (const Case c : {Case{0, 0}, Case{1, 9108}, Case{2, 9108}}) {
    const Answer answer = spin(c.box);
    EXPECT_EQ(answer.code(), c.code) << "box " << c.box;
    if (c.code == 0) {
      // Symbols count from 1 and the table from 0, so symbol 2 pays `number[1]`.
      EXPECT_EQ(answer.data()["reward_info"]["reward"], config.ad_config.slotConfig[c.box].number[1]) << "its own table";
    }
  }
  // Type 2 opens the box itself, where type 1 is an ad spin on its table.
  ASSERT_EQ(player.Call(CmdEnum::SLOT_SUBMIT, {{"type", 2}, {"box_index", 0}}).code(), 0);  // box 0 OPEN
  EXPECT_EQ(spin(0).code(), 0) << "an opened box keeps its ad spins";
}

TEST_P(AdRewards, TheFreeCoinsWaitOutTheirCoolDownOnTheServer) {
  ServerFixture fixture;
  Player player(fixture);
  const int cooldown = fixture.server().config().ads.banner_cooldown_seconds;
  ASSERT_EQ(cooldown, 300);
  const auto claim = [&](const char* key) { return player.Call(CmdEnum::AD_BANNER_REWARD, {{"reward_key", key}}).code(); };
  EXPECT_EQ(claim("ad_reward"), 0);
  EXPECT_EQ(claim("ad_reward"), 9108);
  EXPECT_EQ(claim("ad_prop_reward"), 0) << "other ad rewards have no cool-down";
  // The wait runs from the last paid claim. The refusals at 0 and 299 seconds do not restart it,
  // or the claim at 300 would fail.
  fixture.Advance(cooldown - 1);
  EXPECT_EQ(claim("ad_reward"), 9108);
  fixture.Advance(1);
  EXPECT_EQ(claim("ad_reward"), 0);
}

class Days : public BackendTest {};
INSTANTIATE_BACKENDS(Days);

TEST_P(Days, ADayChangesAtMidnightInTheConfiguredZone) {
  for (const int offset : {480, 330, 0, -300}) {
    GameConfig config = TestConfig();
    config.day_offset_minutes = offset;
    // With one view a day, a second claim succeeds only if the server has moved to a new day.
    config.ad_config.ad_energy_reward.reward_count = 1;
    ServerFixture fixture(config);
    Player player(fixture);
    // The next midnight in the zone `offset` minutes east of UTC, as a UTC time.
    const std::int64_t zone = static_cast<std::int64_t>(offset) * 60;
    // Shifts to local time, rounds up to the next day and shifts back. For offset 480 and a clock
    // at 1750000000, local time is 1750028800, in day 20254; day 20255 starts at 1750032000, which
    // is 1750003200 in UTC, or 16:00.
    const std::int64_t midnight = ((fixture.now() + zone) / 86400 + 1) * 86400 - zone;
    fixture.Advance(midnight - 1 - fixture.now());
    const auto claim = [&] { return player.Call(CmdEnum::AD_BANNER_REWARD, {{"reward_key", "ad_energy_reward"}}).code(); };
    // The player configuration tells the client the day and when the next one starts.
    const auto day = [&] { return player.Call(CmdEnum::CONFIG).data(); };
    const Json before = day();
    EXPECT_EQ(before["next_day_seconds"], 1) << offset;
    EXPECT_EQ(claim(), 0) << offset << ": a second before midnight";
    EXPECT_EQ(claim(), 9107) << offset << ": the day's one view is used";
    fixture.Advance(1);
    EXPECT_EQ(claim(), 0) << offset << ": midnight there starts a new day";
    const Json after = day();
    EXPECT_EQ(after["server_day"], before["server_day"].get<int>() + 1) << offset;
    // At midnight itself the count is a whole day, not 0.
    EXPECT_EQ(after["next_day_seconds"], 86400) << offset;
  }
}

}  // namespace
}  // namespace pellumo::server::test
