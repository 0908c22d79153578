// pellumo-verify on what the real server publishes: a drawn period's detail and a spin with its
// revealed seed check out; the same files with a stake, the seed or the outcome changed do not.
#include "ServerFixture.h"

#include "server/verify/Verifier.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace pellumo::server::test {
namespace {

// The stakes the tests place below, 100, 200 and 500 coins, are the ones listed for the ticket
// here, and 5000 starting coins cover each player's bets.
GameConfig VerifyConfig() {
  GameConfig config = TestConfig();
  config.player.start_coin = 5000;
  config.ad_config.giftConfig = {1, 2, 3};
  config.draw.tickets = {{1, 10, "$", 1, {100, 200, 500}, 3600, 0, 3000, 400}};
  return config;
}

struct Outcome {
  // Starts at -1, which is none of the statuses the tests expect: 0 when everything matches, 1 for
  // a mismatch or a period not drawn yet, 2 for missing or unusable input.
  int status = -1;
  std::string out;
};

class Verifier : public ::testing::Test {
 protected:
  ServerFixture fixture{VerifyConfig()};

  std::string Save(const std::string& name, const Json& json) {
    const std::string path = fixture.data_dir() + "/" + name;
    // The temporary stream is destroyed at the end of this statement, so the file is written out
    // and closed before the verifier opens it. Saving under a name used before replaces that file,
    // which the loops below rely on.
    std::ofstream(path) << json.dump(2);
    return path;
  }
  // Runs the verifier inside the test process. The arguments start at the subcommand, without a
  // program name, and both streams are joined so that a test can look for a message without caring
  // which one carried it.
  Outcome Verify(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    Outcome run;
    run.status = RunVerify(args, out, err);
    run.out = out.str() + err.str();
    return run;
  }
  // A period with three players' stakes, drawn: its detail answer as a client saves it.
  Json DrawnDetail() {
    Player a(fixture), b(fixture), c(fixture);
    // Player a bets twice, so the pool is 100 + 500 + 200 + 200 = 1000 coins from three players,
    // and neighbouring bets come from different players.
    for (auto [p, coin] : {std::pair{&a, 100}, std::pair{&b, 500}, std::pair{&c, 200}, std::pair{&a, 200}})
      EXPECT_EQ(p->Call(CmdEnum::BET_DOLLAR_WIN, {{"tickets_id", 1}, {"coin", coin}}).code(), 0);
    fixture.Advance(3200);  // past 16:00, the draw
    // The clock has to pass the draw time before this call, and the detail is asked for only after
    // it; otherwise the answer would describe a period that is still open.
    fixture.server().RunDrawSchedule();
    return a.Call(CmdEnum::GET_DOLLAR_WIN_DETAIL, {{"tickets_id", 1}, {"period", 1}}).json;
  }
};

// The untouched detail is checked first, so a failure later in the test can only come from the one
// change made to it.
TEST_F(Verifier, AcceptsARealDrawAndRejectsItWithAStakeTheSeedOrTheResultChanged) {
  const Json detail = DrawnDetail();
  ASSERT_EQ(detail["code"], 0) << detail.dump();
  const Outcome ok = Verify({"draw", Save("detail.json", detail)});
  EXPECT_EQ(ok.status, 0) << ok.out;
  EXPECT_NE(ok.out.find("OK: the published winner is the one the seed and the stakes give"), std::string::npos) << ok.out;
  // The data alone (without the envelope) is read too.
  EXPECT_EQ(Verify({"draw", Save("data.json", detail["data"])}).status, 0);

  struct Tamper {
    const char* what;
    // Receives only the fairness object, unlike the changes in the spin test, which receive the
    // whole data object.
    std::function<void(Json&)> change;
    // The text expected right after "MISMATCH: ". The test only looks for it somewhere in the
    // output, so other mismatches may be reported beside it.
    const char* reported;
  };
  // The stakes and the house weight are inputs bound by the digest, and the seed has a hash of its
  // own. The roll and the winner are results, so each is reported under its own name.
  const Tamper tampers[] = {
      {"a stake's coins", [](Json& f) { f["stakes"][1]["coins"] = f["stakes"][1]["coins"].get<int>() + 100; }, "digest"},
      {"the stakes' order", [](Json& f) { std::swap(f["stakes"][0]["user_id"], f["stakes"][1]["user_id"]); }, "digest"},
      {"a stake left out", [](Json& f) { f["stakes"].erase(f["stakes"].size() - 1); }, "digest"},
      {"the seed", [](Json& f) {
         std::string seed = f["seed"];
         // The new character differs from the old one whatever the seed is, and the length stays
         // the same.
         seed[0] = seed[0] == 'a' ? 'b' : 'a';
         f["seed"] = seed;
       }, "seed hash"},
      {"the house weight", [](Json& f) { f["house_weight"] = 0; }, "digest"},
      {"the roll", [](Json& f) { f["roll"] = f["roll"].get<long long>() + 1; }, "roll"},
      {"the winner", [](Json& f) { f["winner_user_id"] = f["winner_user_id"].get<int>() + 1; }, "winner"},
  };
  for (const auto& t : tampers) {
    // Each case starts from a fresh copy, so changes never add up.
    Json changed = detail;
    t.change(changed["data"]["fairness"]);
    const Outcome bad = Verify({"draw", Save("changed.json", changed)});
    EXPECT_EQ(bad.status, 1) << t.what << "\n" << bad.out;
    EXPECT_NE(bad.out.find(std::string("MISMATCH: ") + t.reported), std::string::npos) << t.what << "\n" << bad.out;
  }
  // The screens' side: a winner shown who did not win.
  Json shown = detail;
  // Whichever name the draw gave, empty or not, the other kind is put in its place. The fairness
  // object is left alone, so only the comparison with the shown winner can fail.
  shown["data"]["win_user"]["name"] = shown["data"]["win_user"]["name"] == "" ? "Someone" : "";
  EXPECT_EQ(Verify({"draw", Save("shown.json", shown)}).status, 1);
}

TEST_F(Verifier, APeriodNotDrawnYetCannotBeCheckedAndBadInputIsSaidSo) {
  Player a(fixture);
  ASSERT_EQ(a.Call(CmdEnum::BET_DOLLAR_WIN, {{"tickets_id", 1}, {"coin", 100}}).code(), 0);
  // The stake is accepted, but neither the clock nor the draw schedule is moved on, so period 1 is
  // still open.
  const Json open = a.Call(CmdEnum::GET_DOLLAR_WIN_DETAIL, {{"tickets_id", 1}, {"period", 1}}).json;
  const Outcome early = Verify({"draw", Save("open.json", open)});
  EXPECT_EQ(early.status, 1);
  EXPECT_NE(early.out.find("not drawn yet"), std::string::npos) << early.out;
  EXPECT_EQ(Verify({"draw", fixture.data_dir() + "/missing.json"}).status, 2);
  // Valid JSON with a success code, but with nothing of a draw in it, counts as unusable input (2)
  // and not as a mismatch (1).
  EXPECT_EQ(Verify({"draw", Save("other.json", Json{{"code", 0}, {"data", {{"list", Json::array()}}}})}).status, 2);
  const Outcome usage = Verify({});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.out.find("usage: pellumo-verify draw DETAIL.json"), std::string::npos);
}

TEST_F(Verifier, ASpinChecksOutWithTheSeedTheNextDayRevealsAndAChangedSpinDoesNot) {
  Player p(fixture);
  // One right answer readies box 1 (threshold 1): its free spin, then ad spins.
  const Json question = p.Call(CmdEnum::GAME_START).data()["question"];
  p.Call(CmdEnum::BALANCE_QUIZ, {{"question_id", question["question_id"]}, {"choice_value", question["answer"]}});
  p.Call(CmdEnum::NEW_RECEIVE_REWARD, {{"is_watch_ad", 0}});
  const Json today = p.Call(CmdEnum::SLOT_CONFIG).data();
  // The order of these two spins matters: the nonces checked below follow it.
  const Json free = p.Call(CmdEnum::SLOT_SUBMIT, {{"type", 2}, {"box_index", 0}}).json;
  const Json ad = p.Call(CmdEnum::SLOT_SUBMIT, {{"type", 1}, {"box_index", 0}}).json;
  ASSERT_EQ(free["code"], 0) << free.dump();
  ASSERT_EQ(ad["code"], 0) << ad.dump();
  // The spins carry the commitment SLOT_CONFIG published that morning, and their own numbers.
  EXPECT_EQ(free["data"]["fairness"]["seed_hash"], today["seed_hash"]);
  // One counter runs over both kinds of spin: the free one takes 1 and the ad spin after it 2.
  EXPECT_EQ(free["data"]["fairness"]["nonce"], 1);
  EXPECT_EQ(ad["data"]["fairness"]["nonce"], 2);
  EXPECT_EQ(today["past_seeds"], Json::array());  // nothing of today is revealed today

  // A full day, 86400 seconds, takes the clock into the next day, when the seed behind yesterday's
  // commitment is published.
  fixture.Advance(86400);
  const Json tomorrow = p.Call(CmdEnum::SLOT_CONFIG).json;
  ASSERT_EQ(tomorrow["data"]["past_seeds"].size(), 1u);
  EXPECT_EQ(tomorrow["data"]["past_seeds"][0]["seed_hash"], today["seed_hash"]);
  // The new day has a commitment of its own; yesterday's is found only among the past seeds.
  EXPECT_NE(tomorrow["data"]["seed_hash"], today["seed_hash"]);
  const std::string revealed = Save("config.json", tomorrow);
  const std::string seed = tomorrow["data"]["past_seeds"][0]["seed"];

  // Each spin is checked twice, since the last argument may be either a saved SLOT_CONFIG answer
  // holding the past seeds or the bare seed.
  for (const Json* spin : {&free, &ad}) {
    const Outcome ok = Verify({"slot", Save("spin.json", *spin), revealed});
    EXPECT_EQ(ok.status, 0) << ok.out;
    EXPECT_NE(ok.out.find("OK: the published spin is the one the seed gives"), std::string::npos) << ok.out;
    EXPECT_EQ(Verify({"slot", Save("spin.json", *spin), seed}).status, 0);
  }

  // A changed input is caught by the digest even where the outcome it gives happens to be the same.
  struct Tamper {
    const char* what;
    std::function<void(Json&)> change;
    const char* reported;
  };
  // The reels and the prize lie outside the fairness object, so they are compared with what the
  // seed gives. The reel change always yields another number: 3 becomes 4, and 6 becomes 1.
  const Tamper tampers[] = {
      {"the reels", [](Json& d) { d["multiples"][2] = d["multiples"][2].get<int>() % 6 + 1; }, "reels"},
      {"the prize", [](Json& d) { d["reward_info"]["reward"] = d["reward_info"]["reward"].get<int>() + 1; }, "prize"},
      {"the nonce", [](Json& d) { d["fairness"]["nonce"] = 7; }, "digest"},
      {"a weight", [](Json& d) { d["fairness"]["weights"][0]["weight"] = d["fairness"]["weights"][0]["weight"].get<int>() + 1; },
       "digest"},
      {"a prize of the table", [](Json& d) { d["fairness"]["prizes"][3] = d["fairness"]["prizes"][3].get<int>() + 1; },
       "digest"},
  };
  for (const auto& t : tampers) {
    // The ad spin is the one changed; its nonce is 2, so setting it to 7 is a real change.
    Json changed = ad;
    t.change(changed["data"]);
    const Outcome bad = Verify({"slot", Save("changed.json", changed), seed});
    EXPECT_EQ(bad.status, 1) << t.what << "\n" << bad.out;
    EXPECT_NE(bad.out.find(std::string("MISMATCH: ") + t.reported), std::string::npos) << t.what << "\n" << bad.out;
  }
  // Another day's seed does not match the spin's commitment.
  std::string wrong = seed;
  // Changes one character and keeps the length, so the argument is still read as a seed and fails
  // on its hash with status 1, not as bad input with status 2.
  wrong[5] = wrong[5] == '0' ? '1' : '0';
  const Outcome other = Verify({"slot", Save("spin.json", ad), wrong});
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.out.find("MISMATCH: seed hash"), std::string::npos) << other.out;
}

}  // namespace
}  // namespace pellumo::server::test
