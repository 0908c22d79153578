// The mode commands whose answers HttpManager applies, against the real server: quiz, slot
// machine, daily sign-in, shop and leaderboard. Each checks the cached balances after the answer
// and the events in the order they are dispatched.

#include <chrono>

#include "ClientFixture.h"
#include "core/CommonUtil.h"
#include "core/ModuleManager.h"
#include "core/PlayerStateManager.h"
#include "engine/services/WallClock.h"

namespace protocoltest {
namespace {

using pellumo::ModuleManager;
using pellumo::ModuleType;
using pellumo::PlayerStateManager;
using pellumo::RewardAnimationType;
namespace pw = pellumo::wire;

template <typename T>
T Parsed(const Json& j) {
  return pw::FromJson<T>(j);
}

class ModeCommandsTest : public ClientFixture {
 protected:
  // The server with `overrides`, a fresh install, and the start-up chain done.
  void FreshPlayer(const Json& overrides = Json::object()) {
    // The client stops before its proxy is replaced and its directory wiped, and Launch comes
    // after StartServer to pick up the new proxy's URL.
    Quit();
    StartServer(overrides);
    WipeClient();
    Launch();
    ASSERT_TRUE(RunChain());
    // Start-up events are dropped so that later checks see only what the tested command
    // dispatches.
    events_.Clear();
  }
  // Counts the exchanges the current proxy has answered, faulted ones included; StartServer brings
  // it back to zero.
  size_t Sent(CmdEnum command) const { return proxy_->For(PathOf(command)).size(); }
  // One right answer claimed: with a first threshold of 1 the first gift box is ready, and ad
  // spins may play its table.
  void AnswerOneRight() {
    http().RequestGameStart();
    ASSERT_TRUE(Settle());
    // The server's answer carries the right choice in question.answer, so the helper can answer
    // correctly without knowing the quiz data.
    const auto question = Parsed<pw::StartGameData>(LastAnswerData(CmdEnum::GAME_START)).question;
    http().RequestBalanceQuiz(question.question_id, question.answer);
    ASSERT_TRUE(Settle());
    http().RequestNewReceiveReward(0);
    ASSERT_TRUE(Settle());
    events_.Clear();
  }
};

// Keeps its own copy of the cached configuration, changes only the fields each answer should touch
// and compares the whole structure, so an unexpected change to another field fails too. The slot,
// sign-in and shop tests work the same way.
TEST_F(ModeCommandsTest, AQuizGameMirrorsEnergyVerdictsCoinsAndLanterns) {
  FreshPlayer();
  pw::ConfigData expected = *http().ConfigData();

  http().RequestGameStart();
  // Checked before Settle, while the request is still under way. The lantern request below is
  // expected to run without this panel.
  EXPECT_TRUE(PanelVisible(ModuleType::LoadingPanel));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(events_.Announcements(), (std::vector<EventType>{EventType::UPDATE_ENEYGY, EventType::START_GAME}));
  const auto start = events_.Only<pw::StartGameData>(EventType::START_GAME);
  EXPECT_EQ(start, Parsed<pw::StartGameData>(LastAnswerData(CmdEnum::GAME_START)));
  expected.energy = start.energy;
  EXPECT_EQ(*http().ConfigData(), expected);
  EXPECT_LT(start.energy.energy, 20) << "a game costs energy";

  const pw::QuizTopic first = start.question;
  events_.Clear();
  http().RequestUseLantern(0, first.question_id);
  EXPECT_FALSE(PanelVisible(ModuleType::LoadingPanel));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(LastRequest(CmdEnum::USE_LANTERN)["question_id"], first.question_id);
  EXPECT_EQ(events_.Announcements(), (std::vector<EventType>{EventType::USE_LANTERN, EventType::UPDATE_LANTERN}));
  const auto lantern = events_.Only<pw::UseLantern>(EventType::USE_LANTERN);
  // The answer holds the number of lanterns left, not the number used, so it replaces the cached
  // value directly.
  EXPECT_EQ(lantern.prop, expected.prop - 1);
  expected.prop = lantern.prop;
  EXPECT_EQ(*http().ConfigData(), expected);

  struct Step {
    bool right;
  };
  pw::QuizTopic question = first;
  // The right answer has to come first: its reward brings the question for the second step,
  // whereas a wrong answer ends the game and brings none.
  for (Step step : {Step{true}, Step{false}}) {
    SCOPED_TRACE(step.right ? "right answer" : "wrong answer");
    int choice = question.answer;
    if (!step.right) {
      // Settles on the last listed choice that differs from the right answer.
      for (const pw::QuizChoiceItem& item : question.list)
        if (item.value != question.answer) choice = item.value;
    }
    events_.Clear();
    http().RequestBalanceQuiz(question.question_id, choice);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(events_.Announcements(), std::vector<EventType>{EventType::BALANCE_QUIZ});
    EXPECT_EQ(events_.Only<pw::BalanceQuizData>(EventType::BALANCE_QUIZ).result_type, step.right ? 1 : 2);
    (step.right ? expected.success_number : expected.failed_number) += 1;
    EXPECT_EQ(*http().ConfigData(), expected);

    events_.Clear();
    http().RequestNewReceiveReward(0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(LastRequest(CmdEnum::NEW_RECEIVE_REWARD)["is_watch_ad"], 0);
    EXPECT_EQ(events_.Announcements(), (std::vector<EventType>{EventType::UPDATE_COIN, EventType::RECEIVE_QUIZ_REWARD}));
    const auto reward = events_.Only<pw::NewReceiveQuizReward>(EventType::RECEIVE_QUIZ_REWARD);
    // The event carries the gain while the cache takes the new total. With 100 coins and add_coin
    // 10, the event holds 10 and the cache ends at 110.
    EXPECT_EQ(events_.Only<int>(EventType::UPDATE_COIN), reward.add_coin);
    EXPECT_GT(reward.add_coin, 0);
    EXPECT_EQ(reward.coin, expected.coin + reward.add_coin);
    expected.coin = reward.coin;
    EXPECT_EQ(*http().ConfigData(), expected);
    // A question_id of 0 stands for no next question.
    EXPECT_EQ(reward.question.question_id != 0, step.right) << "a wrong answer ends the game";
    question = reward.question;
  }
}

TEST_F(ModeCommandsTest, ASlotPrizeIsClaimedIntoItsBalanceWithItsAnimation) {
  struct Case {
    const char* name;
    int symbol;  // every ad spin lands on this symbol
    pw::RewardType kind;
    EventType update;
    RewardAnimationType animation;
  };
  const Case cases[] = {
      {"coins", 1, pw::RewardType::COIN, EventType::UPDATE_COIN, RewardAnimationType::COIN},
      {"lanterns", 3, pw::RewardType::LANTERN, EventType::UPDATE_LANTERN, RewardAnimationType::LANTERN},
      {"energy", 4, pw::RewardType::ENERGY, EventType::UPDATE_ENEYGY, RewardAnimationType::ENERGY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A single weight entry leaves the spin only one possible outcome, and a first threshold of 1
    // lets one right answer open box 0. The rules are read at server start, so each case needs its
    // own fresh player.
    FreshPlayer({{"slot", {{"ad_weights", Json::array({{{"symbol", c.symbol}, {"weight", 1}}})}}},
                 {"ad_config", {{"giftConfig", {1, 2, 3}}}}});
    AnswerOneRight();
    // Kept unchanged next to expected, which later takes its values from the claim. Comparing with
    // expected alone would also pass if the claim credited nothing.
    const pw::ConfigData before = *http().ConfigData();
    pw::ConfigData expected = before;

    http().RequestSlotSubmit(1, 0);
    EXPECT_FALSE(PanelVisible(ModuleType::LoadingPanel));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(LastRequest(CmdEnum::SLOT_SUBMIT)["type"], 1);
    EXPECT_EQ(LastRequest(CmdEnum::SLOT_SUBMIT)["box_index"], 0);
    EXPECT_EQ(events_.Announcements(), std::vector<EventType>{EventType::SLOT_SUBMIT});
    const auto spin = events_.Only<pw::SlotSubmit>(EventType::SLOT_SUBMIT);
    // The chosen symbol fills all three places, so the lantern case must show 3, 3, 3.
    EXPECT_EQ(spin.multiples, (std::vector<int>{c.symbol, c.symbol, c.symbol}));
    // An ASSERT, because the claim and the switch below make sense only for the expected kind of
    // prize.
    ASSERT_EQ(spin.reward_info.reward_type, static_cast<int>(c.kind));
    EXPECT_EQ(*http().ConfigData(), expected) << "a spin leaves the cached energy as it is";

    events_.Clear();
    // The string from the spin's answer names the prize being claimed, and the 1 must arrive as
    // is_double.
    http().RequestReceiveSlotReward(spin.reward_info.rand_string, 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(LastRequest(CmdEnum::RECEIVE_SLOT_REWARD)["rand_string"], spin.reward_info.rand_string);
    EXPECT_EQ(LastRequest(CmdEnum::RECEIVE_SLOT_REWARD)["is_double"], 1);
    const auto claim = Parsed<pw::ReceiveSlotReward>(LastAnswerData(CmdEnum::RECEIVE_SLOT_REWARD));
    // Claiming has no announcement of its own; the balance update is the only one expected.
    EXPECT_EQ(events_.Announcements(), std::vector<EventType>{c.update});
    switch (c.kind) {
      case pw::RewardType::COIN:
        // The claim's reward is the new balance, while add_reward is the gain that the event
        // carries. Energy also takes over its cd value.
        expected.coin = claim.reward;
        EXPECT_EQ(events_.Only<int>(EventType::UPDATE_COIN), claim.add_reward);
        break;
      case pw::RewardType::LANTERN: expected.prop = claim.reward; break;
      case pw::RewardType::ENERGY:
        expected.energy.energy = claim.reward;
        expected.energy.cd = claim.cd;
        break;
    }
    EXPECT_EQ(*http().ConfigData(), expected);
    EXPECT_NE(*http().ConfigData(), before) << "the prize was credited";
    EXPECT_EQ(RewardAnimation(), c.animation);
  }
}

TEST_F(ModeCommandsTest, TheSlotConfigurationIsAskedOnceThenServedFromTheCache) {
  FreshPlayer();
  http().RequestSlotConfig();
  EXPECT_TRUE(PanelVisible(ModuleType::LoadingPanel));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(events_.Announcements(), std::vector<EventType>{EventType::SLOT_CONFIG});
  ASSERT_NE(http().SlotConfig(), nullptr);
  EXPECT_EQ(*http().SlotConfig(), Parsed<pw::SlotConfig>(LastAnswerData(CmdEnum::SLOT_CONFIG)));

  events_.Clear();
  http().RequestSlotConfig();
  // No frame has run since the request, so this return must have been dispatched inside the call
  // itself.
  ASSERT_EQ(events_.ServerReturns().size(), 1u) << "answered at once";
  EXPECT_EQ(events_.ServerReturns()[0].cmdEnum, CmdEnum::SLOT_CONFIG);
  EXPECT_TRUE(events_.ServerReturns()[0].isSuccess);
  ASSERT_TRUE(Settle());
  // The count covers both requests, so the second one sent nothing.
  EXPECT_EQ(Sent(CmdEnum::SLOT_CONFIG), 1u);
}

TEST_F(ModeCommandsTest, SigningTodayMarksTheDayAndPaysWithTheRightAnimation) {
  struct Case {
    const char* name;
    int coins, lanterns;  // today's reward
    int startCoin;
    RewardAnimationType animation;
  };
  // The lantern animation is expected only where the coin balance is still 0 after signing. A
  // start of 0 with 0 added gives LANTERN, but 500 + 0 and 0 + 50 give COIN although those days
  // pay lanterns too.
  const Case cases[] = {
      {"coins", 100, 0, 0, RewardAnimationType::COIN},
      {"lanterns, no coins owned", 0, 2, 0, RewardAnimationType::LANTERN},
      {"lanterns, coins owned", 0, 2, 500, RewardAnimationType::COIN},
      {"coins and lanterns", 50, 2, 0, RewardAnimationType::COIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json days = Json::array();
    // Only day 1 carries the reward under test; the other six days pay 10 coins.
    for (int d = 1; d <= 7; ++d)
      days.push_back(d == 1 ? Json{{"reward", c.coins}, {"prop", c.lanterns}} : Json{{"reward", 10}, {"prop", 0}});
    FreshPlayer({{"sign", {{"days", days}}}, {"player", {{"start_coin", c.startCoin}}}});
    ASSERT_TRUE(http().IsShowSign());
    // Taken by value, because signing changes the cached week and the comparison below needs the
    // state before it.
    const std::vector<pw::SignData> week = *http().SignConfigData();
    ASSERT_EQ(week.front().status, 1) << "day 1 can be signed today";
    pw::ConfigData expected = *http().ConfigData();

    http().RequestSignReward(1, 0);
    EXPECT_FALSE(PanelVisible(ModuleType::LoadingPanel));
    ASSERT_TRUE(Settle());
    const auto answer = Parsed<pw::SignRewardData>(LastAnswerData(CmdEnum::SIGN_REWARD));
    EXPECT_EQ(answer.add_coin, c.coins);
    EXPECT_EQ(answer.add_prop, c.lanterns);
    // The coin event is expected even when no coins are paid, and then carries 0. Lanterns are
    // credited without an UPDATE_LANTERN event.
    EXPECT_EQ(events_.Announcements(), (std::vector<EventType>{EventType::UPDATE_COIN, EventType::SIGN_REWARD}));
    EXPECT_EQ(events_.Only<int>(EventType::UPDATE_COIN), answer.add_coin);
    EXPECT_EQ(events_.Only<pw::SignRewardData>(EventType::SIGN_REWARD), answer);
    expected.coin = c.startCoin + c.coins;
    expected.prop += c.lanterns;
    // Signing clears the status, and IsShowSign must turn false with it.
    expected.sign_status = 0;
    EXPECT_EQ(*http().ConfigData(), expected);
    EXPECT_FALSE(http().IsShowSign());
    std::vector<pw::SignData> signedWeek = week;
    // The signed day goes from status 1 to 2, and the other six must stay equal.
    signedWeek.front().status = 2;
    EXPECT_EQ(*http().SignConfigData(), signedWeek) << "only the signed day changes";
    EXPECT_EQ(RewardAnimation(), c.animation);
  }
}

TEST_F(ModeCommandsTest, TheSignInWeekIsSortedByDayAndServedFromTheCache) {
  auto day = [](int d, int status) {
    return Json{{"ad_mutiple", 2}, {"reward", 10 * d}, {"reward_type", 1}, {"prop", 0}, {"day", d}, {"status", status}};
  };
  // The fault must be in place before Launch, since the start-up chain is what asks for the week.
  // The days are given as 3, 1, 2 to make the sorting visible.
  proxy_->Inject(PathOf(CmdEnum::SIGN_CONFIG),
                 {200, Json{{"code", 0}, {"error", ""}, {"data", {{"list", {day(3, 0), day(1, 2), day(2, 1)}}}}}.dump()});
  Launch();
  ASSERT_TRUE(RunChain());
  std::vector<int> days;
  for (const pw::SignData& d : *http().SignConfigData()) days.push_back(d.day);
  EXPECT_EQ(days, (std::vector<int>{1, 2, 3}));
  // Index 1 is day 2 after sorting, and its status of 1 shows that whole entries moved, not just
  // the day numbers.
  EXPECT_EQ(http().SignConfigData()->at(1).status, 1);

  events_.Clear();
  http().RequestSignConfig();
  // Types rather than Announcements is compared, so this proves that the cached answer brings the
  // return and no other event.
  ASSERT_EQ(events_.Types(), std::vector<EventType>{EventType::SERVER_RETURN});
  EXPECT_EQ(events_.ServerReturns()[0].cmdEnum, CmdEnum::SIGN_CONFIG);
  ASSERT_TRUE(Settle());
  // The one request counted is the start-up chain's own.
  EXPECT_EQ(Sent(CmdEnum::SIGN_CONFIG), 1u);
}

TEST_F(ModeCommandsTest, TheShopListsOnlyShownItemsByKindAndPurchasesCreditTheirGoods) {
  auto item = [](int type, int num, int costType, int show, const char* cost, const char* id) {
    return Json{{"product_type", type}, {"product_num", num}, {"cost_type", costType},
                {"is_show", show},      {"cost", cost},       {"unit", ""},
                {"product_id", id}};
  };
  // Types 1, 2 and 4 go to the lantern, energy and coin lists, and type 3 joins type 2 under
  // energy. One item of type 1 and one of type 2 are hidden, so a missing is_show filter would
  // show up in two lists.
  const Json shop = Json::array({item(1, 10, 1, 1, "300", "hints_10"), item(1, 99, 1, 0, "1", "hints_hidden"),
                                 item(2, 10, 1, 1, "300", "energy_10"), item(3, 1, 2, 1, "4.99", "energy_unlimited"),
                                 item(4, 5000, 2, 1, "0.99", "coins_5000"), item(2, 5, 1, 0, "1", "energy_hidden")});
  FreshPlayer({{"shop", shop}, {"player", {{"start_coin", 5000}}}});

  http().RequestShopConfig();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(events_.Announcements(), std::vector<EventType>{EventType::SHOP_CONFIG});
  auto ids = [](const std::vector<pw::ShopItemData>* list) {
    std::vector<std::string> out;
    // A missing list becomes an empty one, so the comparison fails with a message instead of
    // crashing.
    if (list)
      for (const auto& i : *list) out.push_back(i.product_id);
    return out;
  };
  EXPECT_EQ(ids(http().LanternDataList()), std::vector<std::string>{"hints_10"});
  EXPECT_EQ(ids(http().EnergyDataList()), (std::vector<std::string>{"energy_10", "energy_unlimited"}));
  EXPECT_EQ(ids(http().CoinDataList()), std::vector<std::string>{"coins_5000"});
  events_.Clear();
  http().RequestShopConfig();
  ASSERT_EQ(events_.Types(), std::vector<EventType>{EventType::SERVER_RETURN}) << "served from the cache";
  EXPECT_EQ(Sent(CmdEnum::SHOP_CONFIG), 1u);

  struct Case {
    const char* name;
    const char* productId;
    std::optional<FaultProxy::Fault> canned;  // an answer instead of the server's
    std::vector<EventType> events;
  };
  const Case cases[] = {
      {"lanterns", "hints_10", std::nullopt, {EventType::UPDATE_COIN, EventType::UPDATE_LANTERN, EventType::SHOP_BUY}},
      {"energy", "energy_10", std::nullopt, {EventType::UPDATE_COIN, EventType::UPDATE_ENEYGY, EventType::SHOP_BUY}},
      {"coins unchanged", "hints_10",
       FaultProxy::Fault{200, R"({"code":0,"error":"","data":{"type":1,"add_num":3,"coin":-1}})"},
       {EventType::UPDATE_LANTERN, EventType::SHOP_BUY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the fault of an earlier case. The install is kept from case to case, so expected
    // starts from the cache as the previous purchase left it.
    proxy_->Clear();
    if (c.canned) proxy_->Inject(PathOf(CmdEnum::BUY_SHOP_ITEM), *c.canned);
    pw::ConfigData expected = *http().ConfigData();
    events_.Clear();
    http().RequestBuyShopItem(c.productId);
    EXPECT_TRUE(PanelVisible(ModuleType::LoadingPanel));
    ASSERT_TRUE(Settle());
    const Json request = LastRequest(CmdEnum::BUY_SHOP_ITEM);
    EXPECT_EQ(request["product_id"], c.productId);
    EXPECT_EQ(request["token"], "");
    EXPECT_EQ(request["order_id"], "");
    EXPECT_EQ(request["payload"], "");
    // Read from what the proxy answered, so a canned answer is compared in the same way as a real
    // one.
    const auto bought = Parsed<pw::ShopBuyReviveData>(LastAnswerData(CmdEnum::BUY_SHOP_ITEM));
    EXPECT_EQ(events_.Announcements(), c.events);
    EXPECT_EQ(events_.Only<pw::ShopBuyReviveData>(EventType::SHOP_BUY), bought);
    // The coin field is a new total, with -1 meaning unchanged, while add_num is added to the old
    // balance. The canned answer thus leaves the coins alone and adds 3 lanterns.
    if (bought.coin != -1) expected.coin = bought.coin;
    (bought.type == 2 ? expected.energy.energy : expected.prop) += bought.add_num;
    EXPECT_EQ(*http().ConfigData(), expected);
  }
}

TEST_F(ModeCommandsTest, TheLeaderboardIsAskedAtMostOnceAnHourAndSurvivesARestart) {
  // With the clock pinned, time moves only through Advance, so the cool-down can be compared to
  // the exact second.
  engine::WallClock::Default().Pin(engine::WallClock::Default().Now());
  FreshPlayer();
  http().RequestRank();
  EXPECT_TRUE(PanelVisible(ModuleType::LoadingPanel));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(events_.Announcements(), std::vector<EventType>{EventType::RANK});
  ASSERT_NE(http().RankData(), nullptr);
  const pw::RankData board = *http().RankData();
  EXPECT_EQ(board, Parsed<pw::RankData>(LastAnswerData(CmdEnum::RANK)));
  EXPECT_EQ(board.self.user_id, PlayerStateManager::Instance().UserId());
  // The answer is stored as the raw text the client received, which lets a later launch parse it
  // again.
  EXPECT_EQ(PlayerStateManager::Instance().RankData(), proxy_->For(PathOf(CmdEnum::RANK)).back().answer);
  EXPECT_EQ(PlayerStateManager::Instance().RankCdTime(), pellumo::CommonUtil::GetTimeStamp() + 3600);

  struct Case {
    const char* name;
    bool restart;
    std::chrono::seconds later;
    bool sent;
  };
  // The waits add up, as the clock is not reset between cases: 0 and then 3599 seconds stay inside
  // the hour, and one more second makes 3600, which must send again.
  const Case cases[] = {
      {"again at once", false, std::chrono::seconds(0), false},
      {"after a restart within the hour", true, std::chrono::seconds(3599), false},
      {"an hour after the answer", false, std::chrono::seconds(1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Launching on the same data directory drops what the client held in memory, so the board has
    // to come from what was stored.
    if (c.restart) Launch();
    engine::WallClock::Default().Advance(c.later);
    // The proxy lives through all cases, so each case compares the count before and after its own
    // request.
    const size_t before = Sent(CmdEnum::RANK);
    events_.Clear();
    http().RequestRank();
    if (!c.sent) {
      ASSERT_EQ(events_.Types(), std::vector<EventType>{EventType::SERVER_RETURN}) << "answered at once";
      EXPECT_TRUE(events_.ServerReturns()[0].isSuccess);
      EXPECT_EQ(events_.ServerReturns()[0].cmdEnum, CmdEnum::RANK);
      ASSERT_NE(http().RankData(), nullptr);
      EXPECT_EQ(*http().RankData(), board);
    }
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Sent(CmdEnum::RANK) - before, c.sent ? 1u : 0u);
  }

  // A restart whose kept answer is unusable asks the server even within the hour.
  PlayerStateManager::Instance().SetRankData("not an answer");
  // The clock has not moved since the last send, so the cool-down still runs and only the
  // unreadable stored answer can cause this request.
  Launch();
  const size_t before = Sent(CmdEnum::RANK);
  http().RequestRank();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Sent(CmdEnum::RANK), before + 1);
  EXPECT_NE(http().RankData(), nullptr);
}

}  // namespace
}  // namespace protocoltest
