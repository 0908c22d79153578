// The dollar draw through the real server under a clock the test moves: periods open, close and
// are drawn by the server's schedule, stakes are charged once and counted in order, the winner is
// the one the revealed seed gives, and a win stays withdrawable until it is withdrawn.
#include "ServerFixture.h"

#include "server/api/DrawReader.h"
#include "server/rules/FairDraw.h"
#include "server/rules/ReviewQueue.h"

#include <set>

namespace pellumo::server::test {
namespace {

// The fixture's clock starts at 2025-06-15 15:06:40 UTC (the server day is UTC here).
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kStart = 1'750'000'000;
constexpr std::int64_t kFirstDraw = 1'750'003'200;  // 16:00:00
constexpr std::int64_t kFirstClose = kFirstDraw - 600;

// An hourly ticket that closes ten minutes before each draw.
DrawTicketSettings Hourly(int id, int house_weight) {
  return {id, 10, "$", 2, {100, 200, 500}, 3600, 0, 3000, house_weight};
}

GameConfig DrawConfig(std::vector<DrawTicketSettings> tickets) {
  GameConfig config = TestConfig();
  config.player.start_coin = 1000;
  config.draw.tickets = std::move(tickets);
  config.draw.max_stakes_per_player = 3;
  return config;
}

class DrawFlow : public BackendTest {
 protected:
  explicit DrawFlow(GameConfig config = DrawConfig({Hourly(1, 1000)})) : fixture{std::move(config)} {}

  ServerFixture fixture;

  Json Ok(Player& p, CmdEnum cmd, const Json& fields = Json::object()) {
    const Answer answer = p.Call(cmd, fields);
    EXPECT_EQ(answer.code(), 0) << wire::MemberName(cmd) << ": " << answer.json.dump();
    return answer.code() == 0 ? answer.data() : Json::object();
  }
  // The ticket `id` of the player's list.
  Json Ticket(Player& p, int id = 1) {
    const Json list = Ok(p, CmdEnum::GET_DOLLAR_WIN_LIST)["list"];
    for (const auto& item : list)
      if (item["id"] == id) return item;
    ADD_FAILURE() << "no ticket " << id;
    return Json::object();
  }
  Json Bet(Player& p, int coin, int id = 1) { return Ok(p, CmdEnum::BET_DOLLAR_WIN, {{"tickets_id", id}, {"coin", coin}}); }
  int BetCode(Player& p, int coin, int id = 1) {
    return p.Call(CmdEnum::BET_DOLLAR_WIN, {{"tickets_id", id}, {"coin", coin}}).code();
  }
  Json Detail(Player& p, int period, int id = 1) {
    return Ok(p, CmdEnum::GET_DOLLAR_WIN_DETAIL, {{"tickets_id", id}, {"period", period}});
  }
  // Moves the clock to `at` and lets the schedule catch up at once.
  void At(std::int64_t at) {
    fixture.Advance(at - fixture.now());
    fixture.server().RunDrawSchedule();
  }
  int Coins(Player& p) { return Ok(p, CmdEnum::CONFIG)["coin"]; }
};

INSTANTIATE_BACKENDS(DrawFlow);

TEST_P(DrawFlow, APeriodOpensTakesStakesClosesIsDrawnAndTheNextOneOpens) {
  Player a(fixture), b(fixture), c(fixture), d(fixture);
  ASSERT_EQ(fixture.now(), kStart);

  // Open: staking until ten minutes before the hour, with the seed's hash published.
  Json ticket = Ticket(a);
  EXPECT_EQ(ticket["status"], 0);
  EXPECT_EQ(ticket["period"], 1);
  EXPECT_EQ(ticket["cd"], kFirstClose - kStart);
  EXPECT_EQ(ticket["use_coins"], 0);
  EXPECT_EQ(ticket["probably"], 0);
  EXPECT_EQ(ticket["coin"], 1000);
  EXPECT_EQ(ticket["bet_coins"], Json::parse("[100,200,500]"));
  const std::string commitment = ticket["seed_hash"];
  EXPECT_EQ(commitment.size(), 64u);

  // Stakes of three players, charged at once; the chance is the share of the weight (house included).
  fixture.Advance(60);
  Bet(a, 100);
  fixture.Advance(60);
  Bet(b, 200);
  fixture.Advance(60);
  Bet(c, 500);
  fixture.Advance(60);
  const Json afterBet = Bet(a, 100);
  EXPECT_EQ(afterBet["use_coins"], 200);
  EXPECT_EQ(afterBet["coin"], 800);
  EXPECT_EQ(afterBet["probably"], 200 * 1000 / (1000 + 900));
  EXPECT_EQ(Coins(c), 500);
  EXPECT_EQ(Ticket(c)["probably"], 500 * 1000 / 1900);
  EXPECT_EQ(Ticket(d)["probably"], 0);

  // Close: waiting for the draw, no more stakes.
  At(kFirstClose);
  ticket = Ticket(a);
  EXPECT_EQ(ticket["status"], 1);
  EXPECT_EQ(ticket["cd"], kFirstDraw - kFirstClose);
  EXPECT_EQ(BetCode(b, 100), 9108);
  Json detail = Detail(d, 1);
  EXPECT_EQ(detail["fairness"]["drawn"], 0);
  EXPECT_EQ(detail["fairness"]["seed"], "");  // still secret
  EXPECT_EQ(detail["fairness"]["seed_hash"], commitment);
  ASSERT_EQ(detail["join_user"].size(), 3u);  // participants by their first stake, stakes added up
  EXPECT_EQ(detail["join_user"][0]["name"], "Player" + std::to_string(a.user_id()));
  EXPECT_EQ(detail["join_user"][0]["use_coins"], 200);
  EXPECT_EQ(detail["join_user"][1]["use_coins"], 200);
  EXPECT_EQ(detail["join_user"][2]["use_coins"], 500);
  EXPECT_EQ(detail["join_user"][0]["time"], "2025-06-15 15:07");
  EXPECT_EQ(detail["win_user"]["name"], "");

  // Draw: on the hour, by the server's clock alone.
  At(kFirstDraw);
  detail = Detail(d, 1);
  const Json& proof = detail["fairness"];
  ASSERT_EQ(proof["drawn"], 1);
  const auto seed = ParseSeed(proof["seed"].get<std::string>());
  ASSERT_TRUE(seed);
  EXPECT_EQ(SeedHash(*seed), commitment);
  ASSERT_EQ(proof["stakes"].size(), 4u);
  std::vector<DrawStakeInput> stakes;
  for (const auto& stake : proof["stakes"]) stakes.push_back({stake["user_id"], stake["coins"]});
  EXPECT_EQ(stakes[0].user_id, a.user_id());
  EXPECT_EQ(stakes[3].user_id, a.user_id());
  const DrawResult result = DrawWinner(*seed, 1, 1, 1000, stakes);
  EXPECT_EQ(proof["winner_user_id"], result.winner_user_id);
  EXPECT_EQ(proof["roll"], result.roll);
  EXPECT_EQ(detail["win_user"]["time"], "2025-06-15 16:00");

  Player* players[] = {&a, &b, &c};
  for (Player* p : players) {
    const bool won = p->user_id() == result.winner_user_id;
    const Json own = Detail(*p, 1);
    EXPECT_EQ(own["is_win"], won ? 1 : 0);
    EXPECT_EQ(own["is_withdraw"], 0);
    // A participant sees the result until continuing; the winner's prize is withdrawable.
    const Json item = Ticket(*p);
    EXPECT_EQ(item["status"], 2);
    EXPECT_EQ(item["period"], 1);
    EXPECT_EQ(item["win_id"], won ? own["win_id"].get<int>() : 0);
    if (won) {
      EXPECT_GT(own["win_id"].get<int>(), 0);
      EXPECT_EQ(detail["win_user"]["name"], "Player" + std::to_string(p->user_id()));
      const Json mail = Ok(*p, CmdEnum::MESSAGE, {{"page_name", 1}, {"page_size", 5}})["list"][0];
      EXPECT_EQ(mail["subject"], "You won a prize!");
    }
    EXPECT_EQ(BetCode(*p, 100), 9108);  // the result first
  }
  if (result.winner_user_id == 0) {
    EXPECT_EQ(detail["win_user"]["name"], "");
  }
  // Someone who did not take part is in the next period already.
  EXPECT_EQ(Ticket(d)["status"], 0);
  EXPECT_EQ(Ticket(d)["period"], 2);

  // Continue: into period 2, which opened at the draw and draws on the next hour.
  const Json next = Ok(a, CmdEnum::DOLLAR_WIN_CONTINUE, {{"tickets_id", 1}});
  EXPECT_EQ(next["status"], 0);
  EXPECT_EQ(next["period"], 2);
  EXPECT_EQ(next["use_coins"], 0);
  EXPECT_EQ(next["cd"], kHour - 600);
  EXPECT_NE(next["seed_hash"], commitment);
  EXPECT_EQ(Ticket(a)["period"], 2);
  EXPECT_EQ(Ok(a, CmdEnum::DOLLAR_WIN_CONTINUE, {{"tickets_id", 1}})["period"], 2);  // again: nothing changes
  EXPECT_EQ(Bet(a, 200)["use_coins"], 200);
  EXPECT_EQ(Detail(a, 2)["fairness"]["opened_at"], kFirstDraw);
}

TEST_P(DrawFlow, StakesAreRefusedOutsideTheTicketsRulesAndChargeNothing) {
  Player a(fixture);
  struct Case {
    int ticket;
    int coin;
    int code;
  };
  const Case cases[] = {
      {1, 300, 9004},  // not a stake the ticket offers
      {2, 100, 9004},  // no such ticket
      {1, 0, 9004},
  };
  for (const auto& c : cases) EXPECT_EQ(BetCode(a, c.coin, c.ticket), c.code) << c.ticket << "/" << c.coin;
  EXPECT_EQ(Coins(a), 1000);
  // Three stakes per period here; then the limit.
  Bet(a, 500);
  Bet(a, 200);
  Bet(a, 200);
  EXPECT_EQ(BetCode(a, 100), 9107);
  EXPECT_EQ(Coins(a), 100);
  Player poor(fixture);
  Bet(poor, 500);
  Bet(poor, 500);
  EXPECT_EQ(BetCode(poor, 100), 9102);
  EXPECT_EQ(Coins(poor), 0);
  EXPECT_EQ(a.Call(CmdEnum::GET_DOLLAR_WIN_DETAIL, {{"tickets_id", 1}, {"period", 9}}).code(), 9007);
  EXPECT_EQ(a.Call(CmdEnum::GET_DOLLAR_WIN_DETAIL, {{"tickets_id", 1}, {"period", 0}}).code(), 9004);
}

class DrawOutcomes : public DrawFlow {
 protected:
  // Ticket 1 has no house weight (a lone player must win it); ticket 2's stakes are none, so its
  // house weight alone is drawn.
  DrawOutcomes() : DrawFlow(DrawConfig({Hourly(1, 0), Hourly(2, 1000)})) {}
};

INSTANTIATE_BACKENDS(DrawOutcomes);

TEST_P(DrawOutcomes, ALoneStakeWinsARealPrizeAndAnUnstakedPeriodShowsThatNobodyWon) {
  Player a(fixture), other(fixture);
  Bet(a, 100, 1);
  At(kFirstDraw);

  const Json won = Detail(a, 1, 1);
  EXPECT_EQ(won["is_win"], 1);
  EXPECT_EQ(won["win_user"]["name"], "Player" + std::to_string(a.user_id()));
  EXPECT_EQ(won["win_user"]["use_coins"], 100);
  const int winId = won["win_id"];
  EXPECT_GT(winId, 0);
  EXPECT_EQ(Detail(other, 1, 1)["is_win"], 0);
  EXPECT_EQ(Detail(other, 1, 1)["win_id"], 0);

  const Json nobody = Detail(a, 1, 2);
  EXPECT_EQ(nobody["fairness"]["drawn"], 1);
  EXPECT_EQ(nobody["fairness"]["winner_user_id"], 0);
  EXPECT_EQ(nobody["win_user"]["name"], "");
  EXPECT_EQ(nobody["join_user"].size(), 0u);
  EXPECT_EQ(nobody["is_win"], 0);

  // The winners' ticker lists real wins only.
  const Json ticker = Ok(other, CmdEnum::GET_DOLLAR_WINNER_LIST)["list"];
  ASSERT_EQ(ticker.size(), 1u);
  EXPECT_EQ(ticker[0], "Player" + std::to_string(a.user_id()) + " won $10 on 2025-06-15");

  // The win stays withdrawable into the following periods.
  EXPECT_EQ(Ok(a, CmdEnum::DOLLAR_WIN_CONTINUE, {{"tickets_id", 1}})["win_id"], winId);
  At(kFirstDraw + kHour);
  EXPECT_EQ(Ticket(a, 1)["win_id"], winId);
  EXPECT_EQ(Ticket(other, 1)["win_id"], 0);
}

TEST_P(DrawOutcomes, AServerStoppedOverADrawDrawsItLateAndOpensTheNextPeriodOnTheSchedule) {
  Player a(fixture);
  Bet(a, 200, 1);
  // Five hours and a half later (the ticker did not run meanwhile: the clock jumped).
  At(kFirstDraw + 5 * kHour + 1800);
  EXPECT_EQ(Detail(a, 1, 1)["fairness"]["drawn"], 1);
  const Json item = Ok(a, CmdEnum::DOLLAR_WIN_CONTINUE, {{"tickets_id", 1}});
  EXPECT_EQ(item["period"], 2);
  EXPECT_EQ(item["status"], 0);
  // 21:30 now: the 22:00 draw still has twenty minutes of staking.
  EXPECT_EQ(item["cd"], 1200);
  EXPECT_EQ(Detail(a, 2, 1)["fairness"]["draws_at"], kFirstDraw + 6 * kHour);
}

TEST_P(DrawOutcomes, APrizeIsWithdrawnOnceByItsWinnerIntoTheReviewQueueAndAgainAfterARejection) {
  Player a(fixture), other(fixture);
  Bet(a, 100, 1);
  At(kFirstDraw);
  const int winId = Detail(a, 1, 1)["win_id"];
  ASSERT_GT(winId, 0);
  auto withdraw = [&](Player& p, int win, const std::string& facebook, const std::string& account = "winner@example.com") {
    return p.Call(CmdEnum::DOLLAR_WIN_WITH_DRAW, {{"win_id", win}, {"withdraw_type", 2}, {"paypal_account", account},
                                                  {"whatapp_account", facebook}, {"package_name", "com.pellumo.game"},
                                                  {"app_id", 2}});
  };
  // Not the winner's, not logged in, not the login's id, not an e-mail address: refused.
  EXPECT_EQ(withdraw(other, winId, "0").code(), 9007);
  EXPECT_EQ(withdraw(a, winId + 1, "0").code(), 9007);
  EXPECT_EQ(withdraw(a, winId, "0").code(), 9108);
  Ok(a, CmdEnum::LOGIN, {{"app_version", 6}, {"facebook_id", 4242}});
  EXPECT_EQ(withdraw(a, winId, "4243").code(), 9004);
  EXPECT_EQ(withdraw(a, winId, "4242", "no-at-sign").code(), 9004);

  const Answer queued = withdraw(a, winId, "4242");
  ASSERT_EQ(queued.code(), 0) << queued.json.dump();
  EXPECT_EQ(queued.data()["tickets_id"], 1);
  const std::int64_t record = queued.data()["record_id"];
  EXPECT_GT(record, 0);
  EXPECT_EQ(withdraw(a, winId, "4242").code(), 9106);  // once
  EXPECT_EQ(Detail(a, 1, 1)["is_withdraw"], 1);
  EXPECT_EQ(Ticket(a, 1)["win_id"], 0);
  const Json mail = Ok(a, CmdEnum::MESSAGE, {{"page_name", 1}, {"page_size", 5}})["list"][0];
  EXPECT_EQ(mail["subject"], "Withdrawal submitted");
  EXPECT_EQ(mail["content"], "Your prize withdrawal of $10 has been submitted and is waiting for review.");

  // The queue holds it as a draw prize of $10; the operator's read view names it.
  const auto store = fixture.OpenStore();
  const auto row = store->Begin(false)->LoadWithdrawal(record);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->kind, static_cast<int>(WithdrawalKind::DRAW_PRIZE));
  EXPECT_EQ(row->ref_id, winId);
  EXPECT_EQ(row->cash, 1000);
  EXPECT_EQ(row->coins, 0);
  const auto report = fixture.server().draws().Period(1, 1);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->winner_name, "Player" + std::to_string(a.user_id()));
  EXPECT_EQ(report->withdrawal_record, record);
  EXPECT_EQ(report->proof.seed.size(), 64u);
  EXPECT_EQ(fixture.server().draws().Period(1, 2)->proof.seed, "");  // not drawn: still secret

  // A rejected withdrawal leaves the prize withdrawable again.
  {
    auto tx = store->Begin(true);
    ASSERT_TRUE(ReviewQueue(fixture.server().config().withdraw).Reject(*tx, record, "The account is closed.", fixture.now()));
    tx->Commit();
  }
  EXPECT_EQ(Detail(a, 1, 1)["is_withdraw"], 0);
  EXPECT_EQ(Ticket(a, 1)["win_id"], winId);
}

}  // namespace
}  // namespace pellumo::server::test
