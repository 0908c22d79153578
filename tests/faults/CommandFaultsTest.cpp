// Every command the game sends from the hub, failing in each way: the server gone, a request that
// reaches the server but whose answer never comes back, HTTP 500 and an error code. Whatever
// happened, once the server is back and the player has closed what was shown, the hub is on top
// and takes taps, no loading cover is left, and the balances the client caches and shows are the
// ones the server holds (a hung request was acted on: the client has to learn what it did).
//
// Each command is sent the way its screen sends it (the same HttpManager call with the arguments
// the screen would take from earlier answers), after the unfailed requests that make it one the
// server acts on (a started game before a verdict, a spin before its claim).

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "FaultsFixture.h"
#include "core/state/PlayerStateManager.h"
#include "protocol/RewardTypes.h"
#include "protocol/HttpManager.h"
#include "server/GameServer.h"
#include "server/http/LoopbackClient.h"
#include "server/store/SqliteStore.h"

namespace faults {
namespace {

using pellumo::HttpManager;
using pellumo::PlayerStateManager;

class CommandFaults;
using Action = void (*)(CommandFaults&);

struct Command {
  CmdEnum cmd;
  // Unfailed requests first (may be empty), then the send that meets the fault.
  Action prepare;
  Action send;
  // The server's rules for this command's case (a withdrawal needs the coins of a tier).
  const char* overrides = "{}";
  // Sent by the hub as it opens (and answered from the cache afterwards): the fault is set
  // before the game starts, and `send` is empty.
  bool atHubOpen = false;
};

struct Case {
  Command command;
  Failure failure;
};

class CommandFaults : public FaultsFixture, public ::testing::WithParamInterface<Case> {
 public:
  HttpManager& http() { return HttpManager::Instance(); }
  // The data of the last answer the server gave to `cmd` through the proxy.
  Json Answer(CmdEnum cmd) {
    const auto exchanges = proxy_->For(PathOf(cmd));
    if (exchanges.empty()) return Json();
    const Json envelope = Json::parse(exchanges.back().answer, nullptr, false);
    return envelope.is_object() && envelope.contains("data") ? envelope["data"] : Json();
  }
  void Step() { ASSERT_TRUE(Settle()) << Trace(); }
  void StartGame() {
    http().RequestGameStart();
    Step();
  }
  Json Question() { return Answer(CmdEnum::GAME_START)["question"]; }
  void AnswerRight() {
    StartGame();
    const Json q = Question();
    http().RequestBalanceQuiz(q.value("question_id", 0), q.value("answer", 0));
    Step();
  }
  void Spin() {
    AnswerRight();
    http().RequestNewReceiveReward(0);
    Step();
    http().RequestSlotSubmit(1, 0);
    Step();
  }
  // An offer-wall payout the server has been told of, as the offer wall's postback does.
  void Postback(const std::string& transaction, int amount) {
    const int user = PlayerStateManager::Instance().UserId();
    const std::string message = std::to_string(user) + ":" + transaction + ":" + std::to_string(amount) + ":1";
    const std::string sig = pellumo::wire::TkSigner(server_->server().keys().offerwall_secret).Sign(message);
    pellumo::server::LoopbackClient direct("127.0.0.1", server_->server().port());
    auto r = direct.Send("GET",
                         "/offerwall/postback?user_id=" + std::to_string(user) + "&transaction_id=" + transaction +
                             "&amount=" + std::to_string(amount) + "&platform_id=1&sig=" + sig,
                         {}, "");
    ASSERT_EQ(r.status, 200) << r.body;
    http().RequestUserStatus();
    Step();
  }
  // The first ticket of the dollar draw's list (asked for first).
  Json Ticket() {
    http().RequestDollarWinList(nullptr);
    Step();
    const Json list = Answer(CmdEnum::GET_DOLLAR_WIN_LIST)["list"];
    EXPECT_TRUE(list.is_array() && !list.empty()) << "no ticket to stake on";
    return list.is_array() && !list.empty() ? list[0] : Json::object();
  }
  // The ticket's smallest stake.
  int Stake() const {
    const Json coins = ticket.value("bet_coins", Json::array());
    return coins.empty() ? 0 : coins[0].get<int>();
  }
  Json ticket;
  // A prize of the first ticket won by this player, written into the server's database as the
  // draw writes it (a drawn period of its own, numbered below zero so the schedule never meets it).
  int PlantPrize() {
    pellumo::server::SqliteStore::Options options;
    options.path = (dataDir_ / "pellumo.db").string();
    options.connections = 1;
    pellumo::server::SqliteStore store(options);
    const int user = PlayerStateManager::Instance().UserId();
    const std::int64_t now = std::time(nullptr);
    auto tx = store.Begin(true);
    pellumo::server::DrawPeriodRow period;
    period.ticket_id = 1;
    period.period = -1;
    period.seed = std::string(64, 'a');
    period.seed_hash = std::string(64, 'b');
    period.opened_at = now - 7200;
    period.closes_at = period.draws_at = period.drawn_at = now - 3600;
    period.state = 2;
    period.bouns = 1;
    period.bouns_unit = "$";
    period.winner_seq = 1;
    period.winner_user_id = user;
    tx->InsertDrawPeriod(period);
    pellumo::server::DrawWinRow win;
    win.ticket_id = 1;
    win.period = period.period;
    win.user_id = user;
    win.bouns = period.bouns;
    win.bouns_unit = period.bouns_unit;
    win.won_at = period.drawn_at;
    const int id = tx->InsertDrawWin(win);
    tx->Commit();
    return id;
  }
  int prize = 0;
  void LinkSocialAccount() {
    PlayerStateManager::Instance().SetFBId(77);
    http().RequestLogin();
    Step();
  }
};

const Command kCommands[] = {
    {CmdEnum::AD_BANNER_REWARD, nullptr,
     [](CommandFaults& t) { t.http().RequestAdBannerReward(pellumo::RewardTypeSend::AD_REWARD); }},
    {CmdEnum::MESSAGE, nullptr, [](CommandFaults& t) { t.http().RequestMessage(1, 20); }},
    {CmdEnum::CASH_OUT_LIST, nullptr, [](CommandFaults& t) { t.http().RequestCashOutList(); }},
    {CmdEnum::CASH_OUT,
     [](CommandFaults& t) {
       t.LinkSocialAccount();
       t.http().RequestCashOutList();
       t.Step();
     },
     [](CommandFaults& t) { t.http().RequestCashOut("ann@example.com", "77", 500, 50000); },
     R"({"player": {"start_coin": 60000}})"},
    {CmdEnum::SHOP_CONFIG, nullptr, nullptr, "{}", true},
    {CmdEnum::BUY_SHOP_ITEM,
     [](CommandFaults& t) {
       t.http().RequestShopConfig();
       t.Step();
     },
     [](CommandFaults& t) { t.http().RequestBuyShopItem("hints_10"); }},
    {CmdEnum::RANK, nullptr, [](CommandFaults& t) { t.http().RequestRank(); }},
    {CmdEnum::OFFERWALLRECEIVE, [](CommandFaults& t) { t.Postback("t1", 120); },
     [](CommandFaults& t) { t.http().RequestOfferWallReceive("t1"); }},
    {CmdEnum::SIGN_REWARD, nullptr, [](CommandFaults& t) { t.http().RequestSignReward(1, 0); }},
    {CmdEnum::GAME_START, nullptr, [](CommandFaults& t) { t.http().RequestGameStart(); }},
    {CmdEnum::USE_LANTERN, [](CommandFaults& t) { t.StartGame(); },
     [](CommandFaults& t) { t.http().RequestUseLantern(0, t.Question().value("question_id", 0)); }},
    {CmdEnum::BALANCE_QUIZ, [](CommandFaults& t) { t.StartGame(); },
     [](CommandFaults& t) {
       const Json q = t.Question();
       t.http().RequestBalanceQuiz(q.value("question_id", 0), q.value("answer", 0));
     }},
    {CmdEnum::NEW_RECEIVE_REWARD, [](CommandFaults& t) { t.AnswerRight(); },
     [](CommandFaults& t) { t.http().RequestNewReceiveReward(0); }},
    {CmdEnum::SLOT_CONFIG, nullptr, [](CommandFaults& t) { t.http().RequestSlotConfig(); }},
    {CmdEnum::SLOT_SUBMIT,
     [](CommandFaults& t) {
       t.AnswerRight();
       t.http().RequestNewReceiveReward(0);
       t.Step();
     },
     [](CommandFaults& t) { t.http().RequestSlotSubmit(1, 0); }, R"({"ad_config": {"giftConfig": [1, 2, 3]}})"},
    {CmdEnum::RECEIVE_SLOT_REWARD, [](CommandFaults& t) { t.Spin(); },
     [](CommandFaults& t) {
       t.http().RequestReceiveSlotReward(t.Answer(CmdEnum::SLOT_SUBMIT)["reward_info"].value("rand_string", ""), 1);
     },
     R"({"ad_config": {"giftConfig": [1, 2, 3]}, "slot": {"ad_weights": [{"symbol": 1, "weight": 1}]}})"},
    // A battle's entry fee in the first gold scene (the battle itself is the socket's).
    {CmdEnum::BATTLE_MATCH, nullptr, [](CommandFaults& t) { t.http().RequestBattleMatch(1); }},
    // The dollar draw: its lists, a ticket's detail, a stake, a stake carried on and a won prize
    // withdrawn.
    {CmdEnum::GET_DOLLAR_WIN_LIST, nullptr, [](CommandFaults& t) { t.http().RequestDollarWinList(nullptr); }},
    {CmdEnum::GET_DOLLAR_WINNER_LIST, nullptr, [](CommandFaults& t) { t.http().RequestDollarWinnerList(nullptr); }},
    {CmdEnum::GET_DOLLAR_WIN_DETAIL, [](CommandFaults& t) { t.ticket = t.Ticket(); },
     [](CommandFaults& t) {
       t.http().RequestDollarWinDetail(t.ticket.value("id", 0), t.ticket.value("period", 0), nullptr);
     }},
    {CmdEnum::BET_DOLLAR_WIN, [](CommandFaults& t) { t.ticket = t.Ticket(); },
     [](CommandFaults& t) { t.http().RequestBetDollarWin(t.ticket.value("id", 0), t.Stake(), nullptr); }},
    {CmdEnum::DOLLAR_WIN_CONTINUE,
     [](CommandFaults& t) {
       t.ticket = t.Ticket();
       t.http().RequestBetDollarWin(t.ticket.value("id", 0), t.Stake(), nullptr);
       t.Step();
     },
     [](CommandFaults& t) { t.http().RequestDollarWinContinue(t.ticket.value("id", 0), nullptr); }},
    {CmdEnum::DOLLAR_WIN_WITH_DRAW,
     [](CommandFaults& t) {
       t.LinkSocialAccount();
       t.prize = t.PlantPrize();
     },
     [](CommandFaults& t) { t.http().RequestDollarWinWithDraw(t.prize, "ann@example.com", "77", nullptr); }},
    {CmdEnum::TEASER_RECEIVE_REWARD, nullptr, [](CommandFaults& t) { t.http().RequestTeaserReceiveReward(1, 0); }},
    {CmdEnum::TEASER_PASS, nullptr, [](CommandFaults& t) { t.http().RequestTeaserPass(1); }},
    {CmdEnum::TEASER_GET_TIP, nullptr, [](CommandFaults& t) { t.http().RequestTeaserGetTip(); }},
    // The day's records, asked for again at the server's midnight while the hub shows.
    {CmdEnum::CONFIG, nullptr, [](CommandFaults& t) { t.http().RequestDayRecords(); }},
    {CmdEnum::AD_CONFIG, nullptr, [](CommandFaults& t) { t.http().RequestDayRecords(); }},
    {CmdEnum::SIGN_CONFIG, nullptr, [](CommandFaults& t) { t.http().RequestDayRecords(); }},
};

std::vector<Case> Cases(bool shortForm) {
  // The short form gives every command one failure, each failure in turn; the full form is the
  // rest of the table.
  std::vector<Case> out;
  int c = 0;
  for (const Command& command : kCommands) {
    int f = 0;
    for (Failure failure : kFailures) {
      if (((c + f) % 4 == 0) == shortForm) out.push_back({command, failure});
      ++f;
    }
    ++c;
  }
  return out;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(pellumo::wire::MemberName(info.param.command.cmd)) + "_" + Name(info.param.failure);
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << pellumo::wire::MemberName(c.command.cmd) << " " << Name(c.failure);
}

TEST_P(CommandFaults, TheHubIsLeftUsableWithTheServersBalances) {
  const Case c = GetParam();
  const std::string path = PathOf(c.command.cmd);
  StartServer(Json::parse(c.command.overrides));
  if (c.command.atHubOpen) Inject(c.command.cmd, c.failure);
  Launch();
  ASSERT_TRUE(WaitShown(ModuleType::MainPanel)) << "the hub did not open" << Trace();
  int before = 0;
  if (!c.command.atHubOpen) {
    ASSERT_TRUE(Settle());
    CloseAlerts();
    if (c.command.prepare) c.command.prepare(*this);
    if (HasFatalFailure()) return;
    before = proxy_->Count(path);
    Inject(c.command.cmd, c.failure);
    c.command.send(*this);
  }
  // The failure shows what it shows (an alert, or nothing for a status), and the send ends.
  ASSERT_TRUE(Settle(10)) << "the send did not end" << Trace();
  if (c.failure != Failure::kRefused) EXPECT_EQ(proxy_->Count(path), before + 1) << "the command was not sent";
  if (c.failure == Failure::kErrorCode) EXPECT_EQ(AlertMessage(), kFailureText);

  // The server is back; the player closes whatever was shown.
  Heal();
  CloseAlerts();
  ASSERT_TRUE(Settle()) << Trace();
  CloseAlerts();
  ASSERT_TRUE(Settle()) << Trace();
  ExpectHubUsable();
  ExpectBalancesAsTheServers();
  if (HasFailure()) ADD_FAILURE() << Trace();
}

INSTANTIATE_TEST_SUITE_P(Short, CommandFaults, ::testing::ValuesIn(Cases(true)), CaseName);
INSTANTIATE_TEST_SUITE_P(Full, CommandFaults, ::testing::ValuesIn(Cases(false)), CaseName);

}  // namespace
}  // namespace faults
