// The dollar draw's screens against the real server under a clock the test holds: the list, a
// stake through the stake dialog (and the not-enough-coins dialog instead of one), and the detail
// following a period through staking, waiting and its draw to a win that is withdrawn, a loss,
// and a draw that nobody won.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/widgets/InputField.h"
#include "modes/draw/DollarWinBetPanel.h"
#include "modes/draw/DollarWinCashOutConfirmPanel.h"
#include "modes/draw/DollarWinController.h"
#include "modes/draw/DollarWinDetailPanel.h"
#include "server/rules/FairDraw.h"
#include "tests/support/GameClientFixture.h"

using pellumo::DollarWinController;
using pellumo::ModuleManager;
using pellumo::ModuleType;

namespace {

const std::string kList = "Main/UICanvas/DollarWinPanel/";
const std::string kDetail = "Main/UICanvas/DollarWinDetailPanel/";
const std::string kBet = "Main/UICanvas/DollarWinBetPanel/Card/";
const std::string kConfirm = "Main/UICanvas/DollarWinCashOutConfirmPanel/baseUI/";
const std::string kAlert = "Main/UICanvas/AlertPanel/baseUI/";

class DrawScreensTest : public gametest::GameClientFixture {
 protected:
  // The hourly tickets' first period opens at 12:00, closes at 12:50 and draws at 13:00.
  static constexpr std::int64_t kClose = kNow + 3000;
  static constexpr std::int64_t kDraw = kNow + 3600;

  void SetUp() override {
    GameClientFixture::SetUp();
    // Ticket 1 has no house weight: a lone stake wins it. Ticket 2's house weight is drawn
    // unless the test forces another outcome.
    config_.draw.tickets = {{1, 10, "$", 2, {100, 200, 500}, 3600, 0, 3000, 0},
                            {2, 5, "$", 1, {50, 100, 200}, 3600, 0, 3000, 1000}};
    config_.player.start_coin = 1000;
    StartServer();
    Launch();
    ASSERT_TRUE(RunChain());
  }

  DollarWinController& Draw() { return DollarWinController::Instance(); }
  pellumo::DollarWinDetailPanel* Detail() {
    return ModuleManager::Instance().Get<pellumo::DollarWinDetailPanel>(ModuleType::DollarWinDetailPanel);
  }
  std::string TextOf(const std::string& path) {
    auto state = driver_->Read(path);
    EXPECT_TRUE(state) << path;
    return state ? state.value().text : "";
  }
  bool Shown(const std::string& path) {
    auto state = driver_->Read(path);
    return state && state.value().activeInHierarchy;
  }
  std::string SpriteOf(const std::string& path) { return driver_->Read(path).value().sprite; }
  float X(const std::string& path) { return driver_->Find(path)->anchoredPosition().x; }
  int Coins() { return HttpManager().ConfigData()->coin; }
  pellumo::server::PlayerRow ServerPlayer() {
    pellumo::server::PlayerRow row;
    EditPlayer([&row](pellumo::server::PlayerRow& p) { row = p; });
    return row;
  }
  // Empties an input field and types `text` into it as the player would.
  void Fill(const std::string& path, const std::string& text) {
    driver_->Find(path)->GetComponent<engine::InputField>()->SetText("");
    auto typed = driver_->TypeText(path, text);
    ASSERT_TRUE(typed) << typed.error().message;
  }

  void OpenList() {
    Draw().OpenDollarWinPanel();
    ASSERT_TRUE(RunUntil([this] { return Visible(ModuleType::DollarWinPanel); }));
    ASSERT_TRUE(Settle());
  }
  // Opens the stake dialog from list entry `row`, chooses `stake` (0 to 2) and confirms.
  void StakeFromTheList(int row, int stake) {
    Tap(kList + "List/Content/" + std::to_string(row) + "/Button");
    ASSERT_TRUE(Visible(ModuleType::DollarWinBetPanel));
    Tap(kBet + "Items/Item" + std::to_string(stake));
    Tap(kBet + "ConfirmBtn");
    ASSERT_TRUE(Settle());
  }
  // Moves the server's clock to `at`, lets the schedule act, and lets the client's countdown run
  // out for ticket `id` (the controller's tick reloads the list at 0).
  void ServerAt(std::int64_t at, int id) {
    now_ = at;
    server_->RunDrawSchedule();
    for (auto& ticket : Draw().data.list)
      if (ticket.id == id) ticket.cd = 1;
    driver_->RunSeconds(1.1f);
    ASSERT_TRUE(Settle());
    driver_->RunFrames(2);
    ASSERT_TRUE(Settle());
  }

  // Opens the server's database directly (as an operator would), for what no command does.
  struct Db {
    sqlite3* db = nullptr;
    explicit Db(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    ~Db() { sqlite3_close(db); }
    void Exec(const std::string& sql) {
      char* error = nullptr;
      ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    }
  };
  std::string DbPath() { return (root_ / "server" / "pellumo.db").string(); }

  // A second player of this server with a stake of `coins` in ticket `id`'s first period.
  int AddRival(int id, int coins) {
    pellumo::server::SqliteStore::Options so;
    so.path = DbPath();
    so.connections = 1;
    pellumo::server::SqliteStore store(so);
    auto tx = store.Begin(true);
    pellumo::server::PlayerRow rival;
    rival.device_id = "rival-device";
    rival.created_at = kNow;
    rival.user_name = "Rival";
    const int user = tx->CreateUser(rival, "rival-token-hash");
    tx->InsertDrawStake({0, id, 1, user, coins, kNow + 60});
    tx->Commit();
    return user;
  }
  // Gives ticket `id`'s first period a seed under which `winner` (a user id, 0 for nobody) wins
  // with the stakes it holds now, so that the draw's outcome is the one the test needs.
  void ForceWinner(int id, int house, int winner) {
    pellumo::server::SqliteStore::Options so;
    so.path = DbPath();
    so.connections = 1;
    std::vector<pellumo::server::DrawStakeInput> stakes;
    {
      pellumo::server::SqliteStore store(so);
      for (const auto& s : store.Begin(false)->DrawStakes(id, 1)) stakes.push_back({s.user_id, s.coins});
    }
    pellumo::server::Seed seed{};
    for (int i = 0; i < 10000; ++i) {
      seed.fill(static_cast<std::uint8_t>(i % 251));
      seed[0] = static_cast<std::uint8_t>(i / 251);
      if (pellumo::server::DrawWinner(seed, id, 1, house, stakes).winner_user_id == winner) break;
    }
    ASSERT_EQ(pellumo::server::DrawWinner(seed, id, 1, house, stakes).winner_user_id, winner);
    Db db(DbPath());
    db.Exec("UPDATE draw_periods SET seed = '" + pellumo::server::SeedToHex(seed) + "', seed_hash = '" +
            pellumo::server::SeedHash(seed) + "' WHERE ticket_id = " + std::to_string(id) + " AND period = 1");
  }
};

TEST_F(DrawScreensTest, TheListShowsEachTicketAndAStakeThroughTheDialogShowsTheDetailAndTheSuccess) {
  OpenList();
  const std::string row = kList + "List/Content/0/";
  EXPECT_EQ(TextOf(row + "Title"), "Win $10");
  EXPECT_EQ(TextOf(row + "Button/Label"), "Get $10");
  EXPECT_EQ(SpriteOf(row + "Button"), "Texture/btn_green");
  EXPECT_EQ(TextOf(row + "Countdown/Text"), "Drawing in: 00:50:00");
  EXPECT_EQ(TextOf(row + "Tag/Text"), "Hot");
  EXPECT_TRUE(Shown(row + "HotMark"));
  EXPECT_FALSE(Shown(row + "Chance")) << "no stake yet";
  EXPECT_EQ(TextOf(kList + "List/Content/1/Tag/Text"), "Fast");
  // A tag type the client does not know keeps the tag as it was.
  pellumo::wire::DollarWinItemData unknown = *Draw().GetDataById(2);
  unknown.icon_type = 7;
  pellumo::GlobalDispatcher::Instance().DispatchEvent(pellumo::EventType::RENDER_DOLLAR_ITEM, unknown);
  EXPECT_TRUE(Shown(kList + "List/Content/1/Tag"));
  EXPECT_EQ(TextOf(kList + "List/Content/1/Tag/Text"), "Fast");
  EXPECT_EQ(SpriteOf(kList + "List/Content/1/Tag"), "Texture/dollarwin_tip_red");
  // The countdown runs in whole seconds.
  driver_->RunSeconds(2.05f);
  EXPECT_EQ(TextOf(row + "Countdown/Text"), "Drawing in: 00:49:58");
  EXPECT_TRUE(Draw().countdownRunning());

  // The dialog opens on the middle stake; the largest one is chosen and confirmed.
  Tap(row + "Button");
  ASSERT_TRUE(Visible(ModuleType::DollarWinBetPanel));
  EXPECT_EQ(TextOf(kBet + "Items/Item0/Amount"), "100");
  EXPECT_EQ(TextOf(kBet + "Items/Item2/Amount"), "500");
  EXPECT_EQ(SpriteOf(kBet + "Items/Item1"), "Texture/dollarwin_bet_choice");
  EXPECT_EQ(SpriteOf(kBet + "Items/Item0"), "Texture/dollarwin_bet_normal");
  const size_t mark = ReportMark();
  Tap(kBet + "Items/Item2");
  EXPECT_EQ(SpriteOf(kBet + "Items/Item2"), "Texture/dollarwin_bet_choice");
  EXPECT_EQ(SpriteOf(kBet + "Items/Item1"), "Texture/dollarwin_bet_normal");
  Tap(kBet + "ConfirmBtn");
  ASSERT_TRUE(Settle());

  EXPECT_FALSE(Visible(ModuleType::DollarWinBetPanel));
  ASSERT_TRUE(Visible(ModuleType::DollarWinDetailPanel));
  ASSERT_TRUE(Visible(ModuleType::DollarWinBetSuccessPanel));
  EXPECT_EQ(TextOf("Main/UICanvas/DollarWinBetSuccessPanel/baseUI/Content/Message"), "Betting successful 500 coins");
  EXPECT_EQ(Coins(), 500);
  EXPECT_EQ(ServerPlayer().coin, 500);
  EXPECT_EQ(TextOf(kDetail + "Header/CoinCounter/Value"), "500") << "the stake's answer updates the coins";
  EXPECT_EQ(TextOf(kDetail + "Banner/PrizeText"), "Win $10");
  EXPECT_TRUE(Shown(kDetail + "Staking"));
  EXPECT_FALSE(Shown(kDetail + "Waiting"));
  EXPECT_EQ(TextOf(kDetail + "Staking/StakeCard/StakeText"),
            "you have bet <color=#FFB504><size=40>500</size></color> coins");
  EXPECT_EQ(TextOf(kDetail + "Staking/StakeCard/StakeBtn/Label"), "Continue to bet");
  // Alone on a ticket without house weight: every chance is the player's.
  EXPECT_EQ(TextOf(kDetail + "Staking/StakeCard/Chance/Box/Text"), "100%(High)");
  EXPECT_FLOAT_EQ(X(kDetail + "Staking/StakeCard/Chance/Box"), 165);
  EXPECT_EQ(TextOf(kDetail + "Staking/Rules/Rule1"), "1. $10 added for your cash balance");
  EXPECT_EQ(TextOf(kDetail + "Staking/Rules/Rule2"), "Winner randomly chosen and announced daily Every hour");
  EXPECT_FALSE(Shown(kDetail + "Staking/WithdrawGroup"));
  EXPECT_EQ(Reports({"Pellumoball", "Balldetail"}, mark),
            (std::vector<std::string>{"Pellumoball ga_game_ball_coin_click type=task&way=1&id=high",
                                      "Balldetail ga_game_detail_ball_impression type=pv",
                                      "Balldetail ga_game_detail_success_pop type=pv"}));
  Screenshot("draw/detail_staking_bet");
  Tap("Main/UICanvas/DollarWinBetSuccessPanel/baseUI/Buttons/OkBtn");
  driver_->RunSeconds(0.5f);
  EXPECT_FALSE(Visible(ModuleType::DollarWinBetSuccessPanel));
}

TEST_F(DrawScreensTest, TheCountdownStopsAtTheFirstTicketDueAndReloadsTheWholeList) {
  OpenList();
  auto& tickets = Draw().data.list;
  ASSERT_EQ(tickets.size(), 2u);
  tickets[0].cd = 1;
  tickets[1].cd = 100;
  Draw().UpdateCD();
  EXPECT_EQ(tickets[0].cd, 0);
  EXPECT_EQ(tickets[1].cd, 100) << "the tick stops at the ticket that is due";
  EXPECT_FALSE(Draw().countdownRunning()) << "stopped until the list answers";
  EXPECT_EQ(HttpManager().InFlight(), 1);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Draw().countdownRunning());
  EXPECT_EQ(Draw().GetList()[0].cd, 3000) << "the server's countdown again";
  // A drawn ticket does not count down.
  Draw().data.list[0].status = 2;
  Draw().data.list[0].cd = 0;
  Draw().UpdateCD();
  EXPECT_EQ(Draw().GetList()[0].cd, 0);
  EXPECT_EQ(Draw().GetList()[1].cd, 2999);
  EXPECT_EQ(HttpManager().InFlight(), 0);

  // Lookups fall back to the first ticket; the ticker lines wrap around.
  EXPECT_EQ(Draw().GetDataById(9)->id, 1);
  EXPECT_EQ(Draw().GetBetList(2), (std::vector<int>{50, 100, 200}));
  Draw().winnerList = {"a", "b"};
  EXPECT_EQ(Draw().GetWinnerByIndex(3), "b");
  Draw().winnerList.clear();
  EXPECT_EQ(Draw().GetWinnerByIndex(0), "");
}

TEST_F(DrawScreensTest, ClosingTheDialogShowsTheStakingDetailAndTooFewCoinsOpenTheirDialogInsteadOfAStake) {
  OpenList();
  Tap(kList + "List/Content/1/Button");
  ASSERT_TRUE(Visible(ModuleType::DollarWinBetPanel));
  Tap(kBet + "CloseBtn");
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(Visible(ModuleType::DollarWinBetPanel));
  ASSERT_TRUE(Visible(ModuleType::DollarWinDetailPanel));
  EXPECT_FALSE(Visible(ModuleType::DollarWinBetSuccessPanel));
  EXPECT_EQ(TextOf(kDetail + "Staking/StakeCard/StakeText"),
            "you did <color=#ED0505><size=32>not participate</size></color> in the event");
  EXPECT_EQ(TextOf(kDetail + "Staking/StakeCard/StakeBtn/Label"), "Bet to promote");
  EXPECT_EQ(TextOf(kDetail + "Staking/StakeCard/Chance/Box/Text"), "0%(No)");
  EXPECT_FLOAT_EQ(X(kDetail + "Staking/StakeCard/Chance/Box"), -165);

  // Fewer coins than the middle stake: the dialog says so and nothing is sent.
  HttpManager().ConfigData()->coin = 60;
  Tap(kDetail + "Staking/StakeCard/StakeBtn");
  ASSERT_TRUE(Visible(ModuleType::DollarWinBetPanel));
  Tap(kBet + "ConfirmBtn");
  EXPECT_EQ(HttpManager().InFlight(), 0);
  EXPECT_TRUE(Visible(ModuleType::DollarWinCoinNotEnoughPanel));
  EXPECT_FALSE(Visible(ModuleType::DollarWinBetPanel));
  EXPECT_TRUE(Visible(ModuleType::DollarWinDetailPanel));
  driver_->RunSeconds(0.5f);
  Screenshot("draw/coin_not_enough");
  Tap("Main/UICanvas/DollarWinCoinNotEnoughPanel/baseUI/CloseBtn");
  driver_->RunSeconds(0.5f);
  EXPECT_FALSE(Visible(ModuleType::DollarWinCoinNotEnoughPanel));
  EXPECT_EQ(ServerPlayer().coin, 1000);
}

TEST_F(DrawScreensTest, TheDetailFollowsItsPeriodToAWinThatIsWithdrawnOnceAndContinuesIntoTheNextPeriod) {
  OpenList();
  StakeFromTheList(0, 2);
  Tap("Main/UICanvas/DollarWinBetSuccessPanel/baseUI/Buttons/OkBtn");
  driver_->RunSeconds(0.5f);

  // Staking closes: the detail asks for its period again and shows the waiting group.
  ServerAt(kClose, 1);
  ASSERT_TRUE(Shown(kDetail + "Waiting"));
  EXPECT_FALSE(Shown(kDetail + "Staking"));
  EXPECT_EQ(TextOf(kDetail + "Waiting/Card/Countdown/Text"), "Drawing in: 00:10:00");
  EXPECT_EQ(TextOf(kDetail + "Waiting/Card/Periods"), "Number of periods:1");
  EXPECT_EQ(TextOf(kDetail + "Waiting/Card/Tip"),
            "You bet <color=#FFCB4C><size=40>500</size></color> coins in this Event");
  ASSERT_EQ(Detail()->participants().size(), 1u);
  EXPECT_EQ(TextOf(kDetail + "Participants/Content/0/Amount"), "Bet 500 coins");
  EXPECT_EQ(driver_->Find(kDetail + "Participants")->offsetMax().y, -600);
  Screenshot("draw/detail_waiting");

  // The draw: the player won.
  ServerAt(kDraw, 1);
  ASSERT_TRUE(Shown(kDetail + "Result"));
  EXPECT_TRUE(Shown(kDetail + "Result/Winner"));
  EXPECT_FALSE(Shown(kDetail + "Result/Nobody"));
  EXPECT_TRUE(Shown(kDetail + "Result/Winner/WonMark"));
  const std::string name = "Player" + std::to_string(pellumo::PlayerStateManager::Instance().UserId());
  EXPECT_EQ(TextOf(kDetail + "Result/Winner/Name"), "Name: " + name);
  EXPECT_EQ(TextOf(kDetail + "Result/Winner/Amount"), "The bet amount: 500");
  EXPECT_EQ(TextOf(kDetail + "Result/Winner/Time"), "Drawing Time: 2026-03-14 13:00");
  EXPECT_FALSE(Shown(kDetail + "Result/Winner/Country")) << "the server knows no country";
  EXPECT_FALSE(Shown(kDetail + "Result/SelfStake")) << "the winner's own stake block gives way";
  EXPECT_EQ(driver_->Find(kDetail + "Participants")->offsetMax().y, -740);
  EXPECT_TRUE(Shown(kDetail + "Result/Buttons/WithdrawBtn"));
  EXPECT_FALSE(Shown(kDetail + "Result/Buttons/Withdrawn"));
  Screenshot("draw/detail_won");

  // Withdrawing: the account checks in their order, then the prize goes into the review queue.
  Tap(kDetail + "Result/Buttons/WithdrawBtn");
  driver_->RunSeconds(0.5f);
  ASSERT_TRUE(Visible(ModuleType::DollarWinCashOutConfirmPanel));
  EXPECT_EQ(TextOf(kConfirm + "Content/Amount"), "$10");
  EXPECT_EQ(TextOf(kConfirm + "Content/FbBtn/Name"), "Log in with Facebook");
  struct Step {
    const char* first;
    const char* second;
    const char* alert;
  };
  const Step steps[] = {
      {"", "", "Please enter your Account!"},
      {"winner", "winner", "Please input a valid email!"},
      {"winner@example.com", "winner@example.org", "Please enter the same account!"},
      {"winner@example.com", "winner@example.com", "Please login your Facebook Account!"},
  };
  for (const auto& step : steps) {
    Fill(kConfirm + "Content/Account1", step.first);
    Fill(kConfirm + "Content/Account2", step.second);
    Tap(kConfirm + "Buttons/WithdrawBtn");
    driver_->RunSeconds(0.4f);
    ASSERT_TRUE(Visible(ModuleType::AlertPanel)) << step.alert;
    EXPECT_EQ(TextOf(kAlert + "Content/Message"), step.alert);
    ModuleManager::Instance().Hide(ModuleType::AlertPanel);
    driver_->RunSeconds(0.4f);
    EXPECT_EQ(HttpManager().InFlight(), 0);
  }
  // Linked to a social account (on both sides), the withdrawal is sent.
  pellumo::PlayerStateManager::Instance().SetFBId(4242);
  EditPlayer([](pellumo::server::PlayerRow& p) { p.facebook_id = 4242; });
  Tap(kConfirm + "Buttons/WithdrawBtn");
  ASSERT_TRUE(Settle());
  driver_->RunSeconds(0.5f);
  EXPECT_FALSE(Visible(ModuleType::DollarWinCashOutConfirmPanel));
  ASSERT_TRUE(Visible(ModuleType::AlertPanel));
  EXPECT_EQ(TextOf(kAlert + "Content/Message"), "Submit Suceesfully. Please Wait for Review.");
  ModuleManager::Instance().Hide(ModuleType::AlertPanel);
  driver_->RunSeconds(0.4f);
  EXPECT_FALSE(Shown(kDetail + "Result/Buttons/WithdrawBtn"));
  EXPECT_TRUE(Shown(kDetail + "Result/Buttons/Withdrawn"));
  EXPECT_EQ(Draw().GetDataById(1)->win_id, 0);
  EXPECT_EQ(Draw().GetDetailData(1)->is_withdraw, 1);
  Screenshot("draw/detail_withdrawn");

  // Continue: the next period, staking, without a success message.
  Tap(kDetail + "Result/Buttons/ContinueBtn");
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Shown(kDetail + "Staking"));
  EXPECT_FALSE(Visible(ModuleType::DollarWinBetSuccessPanel));
  EXPECT_EQ(Draw().GetDataById(1)->period, 2);
  EXPECT_EQ(Draw().GetDataById(1)->status, 0);
  EXPECT_FALSE(Shown(kDetail + "Staking/WithdrawGroup"));
}

TEST_F(DrawScreensTest, AWinNotWithdrawnStaysOfferedInTheNextPeriodsStakingGroup) {
  OpenList();
  StakeFromTheList(0, 0);
  Tap("Main/UICanvas/DollarWinBetSuccessPanel/baseUI/Buttons/OkBtn");
  driver_->RunSeconds(0.5f);
  ServerAt(kDraw, 1);
  ASSERT_TRUE(Shown(kDetail + "Result/Buttons/WithdrawBtn"));
  const int winId = Draw().GetDetailData(1)->win_id;
  ASSERT_GT(winId, 0);
  Tap(kDetail + "Result/Buttons/ContinueBtn");
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(Shown(kDetail + "Staking"));
  EXPECT_EQ(Draw().GetDataById(1)->win_id, winId);
  EXPECT_TRUE(Shown(kDetail + "Staking/WithdrawGroup"));
  Screenshot("draw/detail_staking_prize");
  // The countdown's next ticks find the staking status already on screen: they neither ask for
  // the detail again (its loading cover would swallow taps) nor close a stake dialog just opened.
  Tap(kDetail + "Staking/StakeCard/StakeBtn");
  ASSERT_TRUE(Visible(ModuleType::DollarWinBetPanel));
  driver_->RunSeconds(2.2f);
  EXPECT_TRUE(Visible(ModuleType::DollarWinBetPanel));
  EXPECT_EQ(HttpManager().InFlight(), 0);
  Tap(kBet + "CloseBtn");
  driver_->RunSeconds(0.5f);
  Tap(kDetail + "Staking/WithdrawGroup/WithdrawBtn");
  driver_->RunSeconds(0.5f);
  ASSERT_TRUE(Visible(ModuleType::DollarWinCashOutConfirmPanel));
  EXPECT_EQ(ModuleManager::Instance()
                .Get<pellumo::DollarWinCashOutConfirmPanel>(ModuleType::DollarWinCashOutConfirmPanel)
                ->ticket()
                .win_id,
            winId);
  Tap(kConfirm + "CloseBtn");
  driver_->RunSeconds(0.5f);
  EXPECT_FALSE(Visible(ModuleType::DollarWinCashOutConfirmPanel));
  EXPECT_TRUE(Visible(ModuleType::DollarWinDetailPanel)) << "closing only hides the dialog";
}

TEST_F(DrawScreensTest, ALostDrawShowsTheWinnerBesideTheOwnStakeAndAHouseDrawShowsThatNobodyWon) {
  OpenList();
  // Stakes on both tickets; on ticket 1 another player of the server stakes too. The seeds are
  // set so that the other player wins ticket 1 and ticket 2 falls on its house weight.
  StakeFromTheList(0, 0);
  Tap("Main/UICanvas/DollarWinBetSuccessPanel/baseUI/Buttons/OkBtn");
  driver_->RunSeconds(0.5f);
  ModuleManager::Instance().Hide(ModuleType::DollarWinDetailPanel);
  StakeFromTheList(1, 0);
  Tap("Main/UICanvas/DollarWinBetSuccessPanel/baseUI/Buttons/OkBtn");
  driver_->RunSeconds(0.5f);
  const int rival = AddRival(1, 400);
  ForceWinner(1, 0, rival);
  ForceWinner(2, 1000, 0);
  ModuleManager::Instance().Hide(ModuleType::DollarWinDetailPanel);
  driver_->RunSeconds(0.5f);

  // The draw, as the list sees it: both tickets revealed.
  ServerAt(kDraw, 1);
  EXPECT_EQ(TextOf(kList + "List/Content/0/Button/Label"), "Reveal Now");
  EXPECT_EQ(TextOf(kList + "List/Content/0/Countdown/Text"), "Reveal Now");
  EXPECT_EQ(SpriteOf(kList + "List/Content/1/Button"), "Texture/btn_yellow");
  EXPECT_FALSE(Shown(kList + "List/Content/1/Chance")) << "a drawn ticket shows no chance";

  Tap(kList + "List/Content/0/Button");
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(Shown(kDetail + "Result"));
  EXPECT_EQ(TextOf(kDetail + "Result/Winner/Name"), "Name: Rival");
  EXPECT_EQ(TextOf(kDetail + "Result/Winner/Amount"), "The bet amount: 400");
  EXPECT_FALSE(Shown(kDetail + "Result/Winner/WonMark"));
  EXPECT_TRUE(Shown(kDetail + "Result/SelfStake"));
  EXPECT_EQ(TextOf(kDetail + "Result/SelfStake/Value"), "100");
  EXPECT_EQ(driver_->Find(kDetail + "Participants")->offsetMax().y, -780);
  EXPECT_FALSE(Shown(kDetail + "Result/Buttons/WithdrawBtn"));
  EXPECT_EQ(Detail()->participants().size(), 2u);
  Screenshot("draw/detail_lost");

  // Nobody won ticket 2: no one is shown as the winner.
  ModuleManager::Instance().Hide(ModuleType::DollarWinDetailPanel);
  driver_->RunSeconds(0.5f);
  Tap(kList + "List/Content/1/Button");
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(Shown(kDetail + "Result"));
  EXPECT_FALSE(Shown(kDetail + "Result/Winner"));
  EXPECT_TRUE(Shown(kDetail + "Result/Nobody"));
  EXPECT_EQ(TextOf(kDetail + "Result/Nobody/Time"), "Drawing Time: 2026-03-14 13:00");
  EXPECT_TRUE(Shown(kDetail + "Result/SelfStake"));
  EXPECT_FALSE(Shown(kDetail + "Result/Buttons/WithdrawBtn"));
  Screenshot("draw/detail_nobody");
}

}  // namespace
