// Withdrawals over the protocol and through the review queue: a cash-out reserves its coins in
// the same transaction that queues it, every change of state is written once and mailed, a
// rejection gives the coins back, the limits hold, and the operator's changes apply once even
// when two arrive together.
#include "ServerFixture.h"

#include "server/rules/ReviewQueue.h"

#include <latch>
#include <thread>

namespace pellumo::server::test {
namespace {

constexpr std::int64_t kFacebookId = 4242;

GameConfig QueueConfig() {
  GameConfig config = TestConfig();
  config.player.start_coin = 300000;
  config.withdraw.max_per_player_per_day = 10;
  config.withdraw.max_open_per_player = 10;
  config.withdraw.max_cash_per_day = 1000000;
  return config;
}

// The server's database opened beside it, as the operator console's side of the queue sees it.
class Queue : public BackendTest {
 protected:
  explicit Queue(GameConfig config = QueueConfig()) : fixture_(config), config_(fixture_.server().config()) {
    store_ = fixture_.OpenStore(2);
  }

  // A player logged in with the social login, so that it may withdraw.
  std::unique_ptr<Player> LoggedIn() {
    auto player = std::make_unique<Player>(fixture_);
    EXPECT_EQ(player->Call(CmdEnum::LOGIN, {{"facebook_id", kFacebookId}, {"facebook_nickname", "Ann"}}).code(), 0);
    return player;
  }
  static Json CashOut(int amount, int cost, const std::string& account = "ann@example.com",
                      const std::string& social = std::to_string(kFacebookId)) {
    return {{"package_name", "com.pellumo.game"}, {"paypal_account", account}, {"whatapp_account", social},
            {"amount", amount}, {"cost", cost}, {"app_id", 2}, {"withdraw_type", 2}, {"payment_type", 1}};
  }
  static int Coins(Player& player) { return player.Call(CmdEnum::CONFIG).data()["coin"]; }
  // The subjects and contents of the player's mail, newest first.
  static std::vector<std::string> Mail(Player& player) {
    std::vector<std::string> mail;
    const Answer answer = player.Call(CmdEnum::MESSAGE, {{"page_name", 1}, {"page_size", 50}});
    EXPECT_EQ(answer.code(), 0) << answer.json.dump();
    for (const auto& m : answer.data()["list"])
      mail.push_back(m["subject"].get<std::string>() + ": " + m["content"].get<std::string>());
    if (mail.empty()) mail.emplace_back();  // so that front() of a failed answer fails the test
    return mail;
  }

  // An operator's change in a transaction of its own; the answer code (0 on success).
  template <class Fn>
  int Operate(Fn&& fn) {
    auto tx = store_->Begin(true);
    auto result = fn(*tx, ReviewQueue(config_.withdraw));
    if (!result.ok()) return static_cast<int>(result.failure().code);
    tx->Commit();
    return 0;
  }
  int Approve(std::int64_t id) {
    return Operate([&](StoreTx& tx, const ReviewQueue& q) { return q.Approve(tx, id, fixture_.now()); });
  }
  int Pay(std::int64_t id) {
    return Operate([&](StoreTx& tx, const ReviewQueue& q) { return q.MarkPaid(tx, id, fixture_.now()); });
  }
  int Reject(std::int64_t id, const std::string& reason) {
    return Operate([&](StoreTx& tx, const ReviewQueue& q) { return q.Reject(tx, id, reason, fixture_.now()); });
  }
  WithdrawalRow Load(std::int64_t id) { return *store_->Begin(false)->LoadWithdrawal(id); }
  std::vector<int> EventStates(std::int64_t id) {
    std::vector<int> states;
    for (const auto& e : store_->Begin(false)->WithdrawalEvents(id)) states.push_back(e.state);
    return states;
  }

  ServerFixture fixture_;
  const GameConfig& config_;
  std::unique_ptr<Store> store_;
};

INSTANTIATE_BACKENDS(Queue);

TEST_P(Queue, ACashOutReservesItsCoinsAndIsMailedAtEveryStateUntilPaid) {
  auto player = LoggedIn();
  const int before = Coins(*player);
  const Answer submitted = player->Call(CmdEnum::CASH_OUT, CashOut(500, 50000));
  ASSERT_EQ(submitted.code(), 0) << submitted.json.dump();
  const std::int64_t id = submitted.data()["record_id"];
  EXPECT_EQ(Coins(*player), before - 50000);

  const WithdrawalRow row = Load(id);
  EXPECT_EQ(row.state, static_cast<int>(WithdrawalState::SUBMITTED));
  EXPECT_EQ(row.kind, static_cast<int>(WithdrawalKind::CASH_OUT));
  EXPECT_EQ(row.account, "ann@example.com");
  EXPECT_EQ(row.coins, 50000);
  EXPECT_EQ(row.social_id, kFacebookId);
  // The hub's red point tells the player there is news.
  EXPECT_EQ(player->Call(CmdEnum::CONFIG).data()["message_red"], 1);
  EXPECT_EQ(Mail(*player).front(), "Withdrawal submitted: Your withdrawal of $5 has been submitted and is waiting for review.");
  EXPECT_EQ(player->Call(CmdEnum::CONFIG).data()["message_red"], 0);

  EXPECT_EQ(Approve(id), 0);
  EXPECT_EQ(player->Call(CmdEnum::CONFIG).data()["message_red"], 1);
  EXPECT_EQ(Mail(*player).front(),
            "Withdrawal approved: Your withdrawal of $5 is approved and will be paid to your account soon.");
  EXPECT_EQ(Pay(id), 0);
  EXPECT_EQ(Mail(*player).front(),
            "Withdrawal paid: Your withdrawal of $5 has been paid to your account. Thank you for playing!");
  EXPECT_EQ(Coins(*player), before - 50000);  // paid out: the coins stay spent
  EXPECT_EQ(EventStates(id), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Mail(*player).size(), 4u);  // the welcome mail and one per state

  // A paid withdrawal asks once to be shared when the tiers are next asked for.
  const Json list = player->Call(CmdEnum::CASH_OUT_LIST, {{"package_name", "com.pellumo.game"}, {"app_id", 2}}).data();
  EXPECT_EQ(list["can_pop"], 1);
  EXPECT_EQ(list["issuing_country"], 1);
  EXPECT_EQ(list["withdraw_coin_list"].size(), config_.withdraw.tiers.size());
  EXPECT_EQ(list["withdraw_coin_list"][0], Json::parse(R"({"cash":500,"cost":50000,"withdraw_type":2,"payment_type":1,"unit":"$"})"));
  EXPECT_EQ(player->Call(CmdEnum::CASH_OUT_LIST).data()["can_pop"], 0);
}

TEST_P(Queue, ARejectionGivesTheCoinsBackOnceAndTellsThePlayerWhy) {
  auto player = LoggedIn();
  const int before = Coins(*player);
  const std::int64_t first = player->Call(CmdEnum::CASH_OUT, CashOut(1000, 100000)).data()["record_id"];
  const std::int64_t second = player->Call(CmdEnum::CASH_OUT, CashOut(500, 50000)).data()["record_id"];
  EXPECT_EQ(Coins(*player), before - 150000);

  EXPECT_EQ(Reject(first, "The account does not accept payments"), 0);
  EXPECT_EQ(Coins(*player), before - 50000);
  EXPECT_EQ(Mail(*player).front(),
            "Withdrawal rejected: Your withdrawal of $10 was rejected: The account does not accept payments. "
            "The 100000 coins are back in your balance.");
  EXPECT_EQ(Load(first).reason, "The account does not accept payments");
  // Once rejected, nothing moves it again: the coins come back once.
  EXPECT_EQ(Reject(first, "again"), 9108);
  EXPECT_EQ(Approve(first), 9108);
  EXPECT_EQ(Coins(*player), before - 50000);

  // An approved one can still be rejected (the payment failed); a paid one cannot.
  EXPECT_EQ(Approve(second), 0);
  EXPECT_EQ(Reject(second, "Payment failed."), 0);
  EXPECT_EQ(Coins(*player), before);
  EXPECT_EQ(EventStates(second), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(Reject(second, ""), 9004);
  EXPECT_EQ(Reject(999, "no such"), 9007);
}

TEST_P(Queue, OnlyTheNextStateIsReachableAndTwoOperatorsAtOnceChangeItOnce) {
  auto player = LoggedIn();
  const std::int64_t id = player->Call(CmdEnum::CASH_OUT, CashOut(500, 50000)).data()["record_id"];
  EXPECT_EQ(Pay(id), 9108);  // not approved yet

  constexpr int kOperators = 8;
  std::vector<int> codes(kOperators, -1);
  std::latch go(kOperators);
  std::vector<std::thread> threads;
  for (int i = 0; i < kOperators; ++i)
    threads.emplace_back([&, i] {
      go.arrive_and_wait();
      codes[static_cast<std::size_t>(i)] = Approve(id);
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 0), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 9108), kOperators - 1);
  EXPECT_EQ(EventStates(id), (std::vector<int>{1, 2}));
  EXPECT_EQ(Mail(*player).size(), 3u);  // welcome, submitted, approved
  EXPECT_EQ(Pay(id), 0);
  EXPECT_EQ(Pay(id), 9108);
  EXPECT_EQ(Reject(id, "too late"), 9108);
}

TEST_P(Queue, RefusedCashOutsTakeNoCoins) {
  auto player = LoggedIn();
  Player stranger(fixture_);  // never logged in with the social login
  const int before = Coins(*player);
  struct Case {
    Player* who;
    Json fields;
    int code;
  };
  const Case cases[] = {
      {player.get(), CashOut(500, 40000), 9004},                      // not a tier: the price is not the tier's
      {player.get(), CashOut(700, 70000), 9004},                      // no such tier
      {player.get(), CashOut(500, 50000, "ann.example.com"), 9004},   // no "@"
      {player.get(), CashOut(500, 50000, "ann@example"), 9004},       // no domain
      {player.get(), CashOut(500, 50000, "a@b@example.com"), 9004},   // two "@"
      {player.get(), CashOut(500, 50000, "ann @example.com"), 9004},  // a space
      {player.get(), CashOut(500, 50000, "<ann>@example.com"), 9004},
      {player.get(), CashOut(500, 50000, "ann@example.com", "999"), 9004},  // another social account
      {player.get(), CashOut(500, 50000, "ann@example.com", "4242x"), 9004},
      {&stranger, CashOut(500, 50000, "ann@example.com", "0"), 9108},
      {player.get(), CashOut(20000, 2000000), 9102},  // more than the balance
  };
  for (const auto& c : cases) EXPECT_EQ(c.who->Call(CmdEnum::CASH_OUT, c.fields).code(), c.code) << c.fields.dump();
  EXPECT_EQ(Coins(*player), before);
  EXPECT_TRUE(store_->Begin(false)->ListWithdrawals({}).empty());
}

class QueueLimits : public Queue {
 protected:
  static GameConfig Limited() {
    GameConfig config = QueueConfig();
    config.withdraw.max_per_player_per_day = 2;
    config.withdraw.max_open_per_player = 2;
    config.withdraw.max_cash_per_day = 3000;
    return config;
  }
  QueueLimits() : Queue(Limited()) {}
};

INSTANTIATE_BACKENDS(QueueLimits);

TEST_P(QueueLimits, DailyOpenAndServerWideLimitsHoldAndARejectionFreesItsPlace) {
  auto player = LoggedIn();
  const std::int64_t first = player->Call(CmdEnum::CASH_OUT, CashOut(500, 50000)).data()["record_id"];
  ASSERT_EQ(player->Call(CmdEnum::CASH_OUT, CashOut(500, 50000)).code(), 0);
  EXPECT_EQ(player->Call(CmdEnum::CASH_OUT, CashOut(500, 50000)).code(), 9107);  // two a day
  EXPECT_EQ(Reject(first, "Duplicate request."), 0);
  EXPECT_EQ(player->Call(CmdEnum::CASH_OUT, CashOut(500, 50000)).code(), 0);  // a rejected one does not count

  // Next day: the daily count starts again, but two are still open.
  fixture_.Advance(86400);
  EXPECT_EQ(player->Call(CmdEnum::CASH_OUT, CashOut(500, 50000)).code(), 9107);
  for (const auto& w : store_->Begin(false)->ListWithdrawals({.state = 1})) {
    EXPECT_EQ(Approve(w.id), 0);
    EXPECT_EQ(Pay(w.id), 0);
  }
  // The server's cash for the day ($30) is shared by everyone: $20 is more than what is left.
  auto other = std::make_unique<Player>(fixture_);
  other->Call(CmdEnum::LOGIN, {{"facebook_id", kFacebookId}});
  ASSERT_EQ(other->Call(CmdEnum::CASH_OUT, CashOut(2000, 200000)).code(), 0);
  EXPECT_EQ(player->Call(CmdEnum::CASH_OUT, CashOut(2000, 200000)).code(), 9107);
  EXPECT_EQ(player->Call(CmdEnum::CASH_OUT, CashOut(1000, 100000)).code(), 0);
}

TEST_P(Queue, ADrawPrizeHasOneOpenWithdrawalAndCanBeWithdrawnAgainAfterARejection) {
  auto player = LoggedIn();
  const int coins = Coins(*player);
  auto submit = [&](std::int64_t ticket) {
    auto tx = store_->Begin(true);
    auto p = *tx->LoadPlayer(player->user_id());
    WithdrawalRequest request{WithdrawalKind::DRAW_PRIZE, ticket, 2500, "$", 0, "ann@example.com", kFacebookId};
    auto result = ReviewQueue(config_.withdraw).Submit(*tx, p, request, fixture_.now(), 0);
    if (!result.ok()) return -static_cast<std::int64_t>(result.failure().code);
    tx->Commit();
    return result.value().id;
  };
  const std::int64_t id = submit(77);
  ASSERT_GT(id, 0);
  EXPECT_EQ(submit(77), -9106);
  EXPECT_EQ(Mail(*player).front(),
            "Withdrawal submitted: Your prize withdrawal of $25 has been submitted and is waiting for review.");
  EXPECT_EQ(Reject(id, "Please give an account that can receive payments"), 0);
  EXPECT_EQ(Mail(*player).front(),
            "Withdrawal rejected: Your prize withdrawal of $25 was rejected: Please give an account that can receive "
            "payments. You can withdraw your prize again.");
  EXPECT_EQ(Coins(*player), coins);  // a prize reserves no coins and gives none back
  EXPECT_GT(submit(77), id);
  EXPECT_EQ(store_->Begin(false)->FindActiveWithdrawal(2, 77)->state, 1);
}

TEST(QueueTexts, AmountsAddressesAndMasks) {
  const std::pair<int, const char*> amounts[] = {{500, "$5"}, {150, "$1.50"}, {99, "$0.99"}, {100005, "$1000.05"}};
  for (const auto& [cash, text] : amounts) EXPECT_EQ(AmountText(cash, "$"), text);

  const std::pair<const char*, bool> addresses[] = {
      {"ann@example.com", true},     {"a.b+c@mail.example.org", true}, {"ann@example", false},
      {"@example.com", false},       {"ann@.com", false},              {"ann@example.", false},
      {"ann@exa..mple.com", false},  {"ann@@example.com", false},       {"ann\t@example.com", false},
      {"\"ann\"@example.com", false}, {"ann@example.com\n", false},     {"a@b.c", true},
  };
  for (const auto& [address, ok] : addresses) EXPECT_EQ(IsEmailAddress(address), ok) << address;
  EXPECT_FALSE(IsEmailAddress(std::string(250, 'a') + "@b.com"));

  const std::pair<const char*, const char*> masks[] = {
      {"ann@example.com", "an***@ex***.com"}, {"jo@x.io", "j***@x***.io"}, {"noat", "no***"}};
  for (const auto& [account, masked] : masks) EXPECT_EQ(MaskAccount(account), masked) << account;
}

}  // namespace
}  // namespace pellumo::server::test
