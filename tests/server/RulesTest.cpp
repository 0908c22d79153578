// The game rules without a server: configuration loading and checks, energy, the sign-in
// calendar, slot outcomes, the question bank loader and quiz drawing.
#include "server/rules/GameConfig.h"
#include "server/rules/PlayerRules.h"
#include "server/rules/QuestionBank.h"
#include "server/rules/QuizRules.h"
#include "server/rules/SlotRules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace pellumo::server {
namespace {

// Compares the complete structure, so changing a default in only one of the two places fails here.
// The defaults must also pass the validation themselves.
TEST(GameConfig, TheShippedFileIsTheDocumentedDefaults) {
  const auto loaded = LoadGameConfig(std::string(PELLUMO_SOURCE_DIR) + "/server/data/config.json");
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_TRUE(loaded.config == GameConfig{}) << "server/data/config.json and the defaults in GameConfig.h differ";
  EXPECT_EQ(ValidateGameConfig(GameConfig{}), "");
}

TEST(GameConfig, APartialFileOverridesOnlyWhatItNames) {
  const auto loaded = ParseGameConfig(R"({"energy": {"max_energy": 7}, "ad_config": {"play_one_use_energy": 3}})");
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_EQ(loaded.config.energy.max_energy, 7);
  // A neighbour of max_energy in the same object keeps its default, so merging works field by
  // field and a named section does not replace the whole section.
  EXPECT_EQ(loaded.config.energy.regen_seconds, 300);
  EXPECT_EQ(loaded.config.ad_config.play_one_use_energy, 3);
  EXPECT_EQ(loaded.config.ad_config.giftConfig, GameConfig{}.ad_config.giftConfig);
}

// Each pair holds a configuration and a piece of text its error must contain. The ranges are
// tested with values that contradict each other, such as thresholds that fall from 5 to 3 or a
// minimum of 9 above a maximum of 2.
TEST(GameConfig, UnusableValuesAreRefusedWithTheirName) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"energy": {"max_energy": 0}})", "energy"},
      {R"({"ad_config": {"giftConfig": [5, 3, 20]}})", "giftConfig"},
      {R"({"ad_config": {"slotConfig": [{"number": [1]}, {"number": [1, 2]}, {"number": [1, 2]}]}})", "slotConfig"},
      {R"({"ad_config": {"ad_reward": {"min_reward": 9, "max_reward": 2}}})", "ad_reward"},
      {R"({"slot": {"ad_weights": [{"symbol": 9, "weight": 1}]}})", "ad_weights"},
      {R"({"slot": {"free_weights": [{"symbol": 1, "weight": 0}]}})", "free_weights"},
      {R"({"sign": {"days": [{"reward": 1}]}})", "sign.days"},
      {R"({"shop": [{"product_id": "a", "product_num": 1, "cost_type": 1, "cost": "ten"}]})", "coin price"},
      {R"({"shop": [{"product_id": "a", "product_num": 1}, {"product_id": "a", "product_num": 1}]})", "duplicate"},
      {R"({"quiz": {"right_coins": [1, 2]}})", "quiz"},
      {R"({"server": {"sqlite_synchronous": "OFF"}})", "sqlite_synchronous"},
      {R"({"server": {"database": "/var/lib/pellumo/pellumo.db"}})", "server.database"},
      {R"({"server": {"database_connections": -1}})", "server.database_connections"},
      {R"({"energy": {"max_energy": "ten"}})", "energy.max_energy"},
      {R"([1, 2])", "JSON object"},
      // A misspelt or unknown setting is named by its path instead of being ignored.
      {R"({"slot": {"max_ad_cout": 1}})", "unknown setting slot.max_ad_cout"},
      {R"({"quizz": {}})", "unknown setting quizz"},
      {R"({"shop": [{"product_id": "a", "product_num": 1, "cost_type": 1, "cost": "1", "prize": 2}]})",
       "unknown setting shop[0].prize"},
      {R"({"ad_config": {"ad_reward": {"reward_cont": 3}}})", "unknown setting ad_config.ad_reward.reward_cont"},
      {R"({"server": {"client_address": "x-real-ip"}})", "client_address"},
      {R"({"quiz": {"max_questions_per_game": 0}})", "max_questions_per_game"},
  };
  // Only a part of the message is searched for, so its wording may change as long as it still
  // names the setting. EXPECT lets the remaining cases run after one fails.
  for (const auto& [text, needle] : cases) {
    const auto loaded = ParseGameConfig(text);
    EXPECT_FALSE(loaded.ok) << text;
    EXPECT_NE(loaded.error.find(needle), std::string::npos) << text << " -> " << loaded.error;
  }
}

TEST(DayNumber, CountsServerDaysWithTheOffset) {
  EXPECT_EQ(DayNumber(0, 0), 0);
  EXPECT_EQ(DayNumber(86399, 0), 0);
  EXPECT_EQ(DayNumber(86400, 0), 1);
  // Division has to round down: plain integer division would turn -1 / 86400 into 0 and merge the
  // last second before the epoch with day 0.
  EXPECT_EQ(DayNumber(-1, 0), -1);
  EXPECT_EQ(DayNumber(86400 - 3600, 60), 1);  // UTC+1: 23:00 UTC is already tomorrow
  EXPECT_EQ(DayNumber(3599, -60), -1);        // UTC-1: 00:59 UTC is still yesterday
}

// A countdown of -1 means that nothing regenerates, because the energy is at or above the cap.
TEST(EnergyRule, RegeneratesOnePointPerIntervalUpToTheCap) {
  EnergySettings settings;
  settings.max_energy = 5;
  settings.regen_seconds = 300;
  const EnergyRule rule(settings);
  struct Case {
    int energy;
    std::int64_t since;  // seconds since energy_ts
    int expected;
    int cd;
  };
  // Time beyond a whole interval is kept: after 301 seconds one point is added and the extra
  // second counts towards the next, leaving 299. From 3, 600 seconds give two points and reach the
  // cap of 5.
  const Case cases[] = {
      {0, 0, 0, 300},   {0, 299, 0, 1},  {0, 300, 1, 300}, {0, 301, 1, 299},
      {3, 600, 5, -1},  {3, 9999, 5, -1}, {5, 9999, 5, -1}, {8, 9999, 8, -1},  // bought energy above the cap stays
  };
  for (const auto& c : cases) {
    PlayerRow p;
    p.energy = c.energy;
    p.energy_ts = 1000;
    // Regenerate comes first because it updates the row; View is then asked for the same moment,
    // so the countdown belongs to the new energy.
    rule.Regenerate(p, 1000 + c.since);
    EXPECT_EQ(p.energy, c.expected) << c.energy << " after " << c.since;
    EXPECT_EQ(rule.View(p, 1000 + c.since).cd, c.cd) << c.energy << " after " << c.since;
  }
  // Spending from full starts the countdown at the moment of spending.
  PlayerRow full;
  full.energy = 5;
  // An old timestamp on a full player. If Spend did not restart the countdown, the 5000 seconds
  // spent full would count as 16 intervals and refill the 2 points at once.
  full.energy_ts = 0;
  rule.Spend(full, 2, 5000);
  EXPECT_EQ(rule.View(full, 5000).cd, 300);
  // 5 - 2 = 3 are left after spending, and 600 seconds bring two points, back to 5.
  rule.Regenerate(full, 5600);
  EXPECT_EQ(full.energy, 5);
}

// Today is day 100, so a last sign-in on 99 continues the cycle and one on 97 is a miss. A signed
// day 7 is followed by day 1, and without the reset a miss after day 3 goes on with day 4.
TEST(SignCalendar, FollowsConsecutiveDaysAndRestartsAfterAMiss) {
  struct Case {
    std::int64_t last;  // day of the last sign-in (-1 never)
    int lastDay;        // cycle day signed then
    bool resetOnMiss;
    bool signedToday;
    int todayDay;
  };
  const std::int64_t today = 100;
  const Case cases[] = {
      {-1, 0, true, false, 1}, {99, 1, true, false, 2}, {99, 7, true, false, 1}, {100, 3, true, true, 3},
      {97, 3, true, false, 1}, {97, 3, false, false, 4},
  };
  for (const auto& c : cases) {
    PlayerRow p;
    p.sign_date = c.last;
    p.sign_day = c.lastDay;
    const SignState state = SignCalendar(p, today, c.resetOnMiss);
    EXPECT_EQ(state.signed_today, c.signedToday) << c.last << "/" << c.lastDay;
    EXPECT_EQ(state.today_cycle_day, c.todayDay) << c.last << "/" << c.lastDay;
    // The week agrees: earlier days signed, today's signable unless done, later ones not due.
    const auto week = SignWeek(state, SignSettings{});
    ASSERT_EQ(week.size(), 7u);
    for (const auto& day : week) {
      // Days before today's cycle day must be 2 and later ones 0. Today's own is 2 when already
      // signed and otherwise 1.
      const int expected = day.day < state.today_cycle_day ? 2 : day.day > state.today_cycle_day ? 0 : (state.signed_today ? 2 : 1);
      EXPECT_EQ(day.status, expected) << "day " << day.day;
    }
  }
}

// Checks each spin twice: the prize drawn, and the prize worked out again from the symbols shown.
// The two must agree, or the player would see one prize and receive another.
TEST(SlotRules, SymbolsAlwaysShowThePrizeAndWeightsAreHonoured) {
  const GameConfig config;
  Seed seed{};
  // A fixed seed makes all draws repeatable, so the counts below are the same on every run.
  seed.fill(7);
  for (const bool ad : {false, true}) {
    std::map<int, int> byType;
    for (int i = 0; i < 4000; ++i) {
      const int box = i % 3;
      const auto& weights = ad ? config.slot.ad_weights : config.slot.free_weights;
      // The spin number i + 1 changes the message each time, so the 4000 draws differ although the
      // seed does not.
      FairStream stream(seed, SlotMessage(1, 100, i + 1, box, ad ? 1 : 2, weights, PrizeTable(config, box)));
      const SlotOutcome outcome = SpinSlot(weights, PrizeTable(config, box), stream);
      ASSERT_EQ(outcome.multiples.size(), 3u);
      for (const int symbol : outcome.multiples) ASSERT_TRUE(symbol >= 1 && symbol <= kSlotSymbolCount);
      const SlotOutcome shown = PrizeOfSymbols(config, box, outcome.multiples);
      ASSERT_EQ(shown.reward_type, outcome.reward_type);
      ASSERT_EQ(shown.reward, outcome.reward);
      // Reading a type that was never drawn gives 0, because the map creates missing entries with
      // that value; the checks below rely on this.
      ++byType[outcome.reward_type];
    }
    // Free spins always pay; ad spins pay nothing about 30% of the time (weights 30 of 100).
    if (!ad) {
      EXPECT_EQ(byType[0], 0);
    } else {
      // 30% of 4000 is 1200. The standard deviation is about 29, so a margin of 150 leaves about
      // five of them on each side.
      EXPECT_NEAR(byType[0], 1200, 150);
    }
    EXPECT_GT(byType[1], 0);
    EXPECT_GT(byType[2], 0);
    EXPECT_GT(byType[3], 0);
  }
  // Coin symbols pay the box's printed amounts.
  EXPECT_EQ(PrizeOfSymbols(config, 2, {2, 2, 2}).reward, config.ad_config.slotConfig[2].number[1]);
  EXPECT_EQ(PrizeOfSymbols(config, 2, {5, 5, 5}).reward_type, 0);
  // Symbols that are not all equal pay nothing, even with a pair among them.
  EXPECT_EQ(PrizeOfSymbols(config, 0, {1, 1, 2}).reward_type, 0);
}

// The object is left open after the answer so that extra fields can follow. They must start with a
// comma, as in , "id": 2.
std::string Entry(const std::string& fields) {
  return R"({"id": 1, "category": "general", "difficulty": 2, "type": 1, "desc": "Q?", "image": "",
             "choices": ["a", "b", "c", "d"], "answer": 0)" + fields + "}";
}

TEST(QuestionBankLoader, SkipsEntriesThatBreakTheSchemaAndKeepsTheRest) {
  const std::pair<const char*, const char*> broken[] = {
      {R"(, "id": 0)", "id"},
      {R"(, "category": "cooking")", "category"},
      {R"(, "difficulty": 6)", "difficulty"},
      {R"(, "type": 3)", "type"},
      {R"(, "desc": "")", "desc"},
      {R"(, "choices": ["a", "b", "c"])", "four"},
      {R"(, "choices": ["a", "b", "c", "a"])", "distinct"},
      {R"(, "answer": 4)", "answer"},
      {R"(, "type": 2)", "image"},
  };
  for (const auto& [override, reason] : broken) {
    // nlohmann keeps the last of repeated keys, so the override replaces the good value.
    const std::string text = "[" + Entry(override) + "," + Entry(R"(, "id": 2)") + "]";
    QuestionBank::LoadReport report;
    const auto bank = QuestionBank::Parse(text, &report);
    EXPECT_EQ(bank.size(), 1u) << override;
    EXPECT_EQ(report.skipped, 1u) << override;
    // Has to stop the test when the list is empty, as the next line reads its first element.
    ASSERT_FALSE(report.problems.empty());
    EXPECT_NE(report.problems[0].find(reason), std::string::npos) << report.problems[0];
  }
  QuestionBank::LoadReport duplicate;
  // Both entries have id 1: the first is kept and the second reported. Entries are counted from 0,
  // so the second is "entry 1".
  EXPECT_EQ(QuestionBank::Parse("[" + Entry("") + "," + Entry("") + "]", &duplicate).size(), 1u);
  EXPECT_EQ(duplicate.problems.at(0), "entry 1: duplicate id");
  QuestionBank::LoadReport missing;
  // A file that cannot be opened gives an empty bank and a reported problem.
  EXPECT_EQ(QuestionBank::Load("/no/such/questions.json", &missing).size(), 0u);
  EXPECT_FALSE(missing.problems.empty());
}

// The file counts choices from 0 and the topic from 1: answer 2 means the third choice, "c", which
// has the value 3.
TEST(QuestionBankLoader, ChoicesBecomeValuesOneToFourWithTheAnswerAsAValue) {
  const auto bank = QuestionBank::Parse("[" + Entry(R"(, "answer": 2, "type": 2, "image": "flag_fr")") + "]");
  ASSERT_EQ(bank.size(), 1u);
  const auto topic = QuestionBank::ToTopic(*bank.Find(1));
  EXPECT_EQ(topic.answer, 3);
  EXPECT_EQ(topic.question_type, 2);
  EXPECT_EQ(topic.image, "flag_fr");
  ASSERT_EQ(topic.list.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(topic.list[static_cast<std::size_t>(i)].value, i + 1);
  EXPECT_EQ(topic.list[2].desc, "c");
}

TEST(QuizRules, AGameAsksEveryQuestionOnceBeforeAnyRepeat) {
  const auto bank = QuestionBank::Load(std::string(PELLUMO_TEST_DATA) + "/questions.json");
  // The loop below has the number 12 written in, so a test file of another size must stop the test
  // here.
  ASSERT_EQ(bank.size(), 12u);
  const QuizSettings settings;
  const QuizRules rules(settings, bank);
  std::mt19937_64 rng(3);
  QuizRunRow run;
  const Question* q = rules.StartRun(run, 1, 0, 0, rng);
  // StartRun has already asked one question, so the loop starts at 1 and asks for the other 11.
  std::set<int> seen{q->id};
  for (int i = 1; i < 12; ++i) {
    rules.Judge(run, *bank.Find(run.question_id), bank.Find(run.question_id)->answer + 1, 0, 0);
    q = rules.Next(run, 0, rng);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(seen.insert(q->id).second) << "repeated " << q->id << " after " << i;
  }
  // The bank is used up: the game goes on, starting over, without asking the last one twice in a row.
  const int last = run.question_id;
  rules.Judge(run, *bank.Find(last), bank.Find(last)->answer + 1, 0, 0);
  q = rules.Next(run, 0, rng);
  ASSERT_NE(q, nullptr);
  EXPECT_NE(q->id, last);
}

}  // namespace
}  // namespace pellumo::server
