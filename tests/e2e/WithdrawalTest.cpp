// The withdrawal flow played against the real server: the tiers in their slots, each account
// check's alert in its order, the social login, the submit that reserves the coins on the server,
// the operator's review (approved, rejected with the coins back) mailed at every state and read in
// the mail list, and the sharing invitation after a paid withdrawal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cashout/CashItem.h"
#include "cashout/CashOutConfirmPanel.h"
#include "cashout/CashOutPanel.h"
#include "core/panels/AlertPanel.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/InputField.h"
#include "host/desktop/DesktopSocialSdk.h"
#include "hub/mail/MailPanel.h"
#include "server/rules/ReviewQueue.h"
#include "tests/support/GameClientFixture.h"

using pellumo::ModuleManager;
using pellumo::ModuleType;
using pellumo::PlayerStateManager;
using pellumo::server::ReviewQueue;
using pellumo::server::StoreTx;

namespace {

const std::string kTiers = "Main/UICanvas/CashOutPanel/Tiers/";
const std::string kConfirm = "Main/UICanvas/CashOutConfirmPanel/baseUI/";
// The social login belongs to the host's layer, outside the game's UICanvas, so it has a root of
// its own.
const std::string kSocial = "Main/HostLayer/FullScreen/SocialLogin/Box/";

// Plays both sides of a withdrawal. The player's side goes through the panels with OpenTiers,
// ChooseFirstTier, Submit and SocialLogin; the operator's side opens the server's database file
// directly through Store and Operate. The tests compare the client's cached coins with the
// server's own row.
class Withdrawal : public gametest::GameClientFixture {
 protected:
  // Only the configuration is prepared here. The server is started by Start, which each test calls
  // after its own changes to config_.
  void SetUp() override {
    GameClientFixture::SetUp();
    // The first default tier costs 50000 coins, so this balance covers four withdrawals, and the
    // daily limit of 5 stays out of the way unless a test lowers it.
    config_.player.start_coin = 200000;
    config_.withdraw.max_per_player_per_day = 5;
  }
  void Start() {
    StartServer();
    Launch();
    ASSERT_TRUE(RunChain());
  }
  void OpenTiers() {
    ModuleManager::Instance().Show(ModuleType::CashOutPanel, {}, true);
    // The panel may have to wait for the server's tiers, so its appearance is polled for rather
    // than expected at once.
    ASSERT_TRUE(RunUntil([this] { return Visible(ModuleType::CashOutPanel); }));
    driver_->RunSeconds(0.2f);
  }
  void ChooseFirstTier() {
    Tap(kTiers + "Tier1");
    ASSERT_TRUE(RunUntil([this] { return Visible(ModuleType::CashOutConfirmPanel); }));
    driver_->RunSeconds(0.4f);  // the pop-in
  }
  std::string Text(const std::string& path) {
    auto read = driver_->Read(path);
    EXPECT_TRUE(read) << path;
    return read ? read.value().text : "";
  }
  // The visibility check matters because the panel can still hold the message of an alert that has
  // been closed; a hidden panel counts as no alert.
  std::string Alert() {
    auto* alert = ModuleManager::Instance().Get<pellumo::AlertPanel>(ModuleType::AlertPanel);
    return alert && Visible(ModuleType::AlertPanel) ? alert->shownMessage() : "";
  }
  // The first wait lets the alert finish appearing before its button is tapped, the second lets it
  // go away so that it does not cover the next tap.
  void CloseAlert() {
    driver_->RunSeconds(0.3f);
    Tap("Main/UICanvas/AlertPanel/baseUI/Buttons/OkBtn");
    driver_->RunSeconds(0.3f);
  }
  // Types both account fields and taps Withdraw; returns the alert that came up ("" for none).
  std::string Submit(const std::string& account, const std::string& again) {
    // Several submits can run on the same dialog, so both fields are emptied first and nothing
    // from the previous attempt mixes with the new text.
    for (const char* field : {"Content/AccountField", "Content/AgainField"})
      driver_->Find(kConfirm + field)->GetComponent<engine::InputField>()->SetText("");
    EXPECT_TRUE(driver_->TypeText(kConfirm + "Content/AccountField", account));
    EXPECT_TRUE(driver_->TypeText(kConfirm + "Content/AgainField", again));
    Tap(kConfirm + "Buttons/OkBtn");
    // A submit that passes the client's checks goes to the server, and its alert comes only with
    // the answer.
    Settle();
    driver_->RunSeconds(0.3f);
    return Alert();
  }
  // Needs the confirm dialog open. Goes through the host's login form and returns once the client
  // holds a social id and the server has answered the LOGIN that carries it.
  void SocialLogin(const std::string& name, const std::string& email) {
    Tap(kConfirm + "Content/FbBtn");
    driver_->RunFrames(2);
    ASSERT_NE(driver_->Find(kSocial), nullptr) << "the social login asks for the identity";
    ASSERT_TRUE(driver_->TypeText(kSocial + "NameField", name));
    ASSERT_TRUE(driver_->TypeText(kSocial + "EmailField", email));
    Tap(kSocial + "ContinueBtn");
    // The profile arrives a frame or more later and sends LOGIN again: wait for both.
    ASSERT_TRUE(RunUntil([] { return PlayerStateManager::Instance().FBId() != 0; }));
    Settle();
    driver_->RunSeconds(0.3f);
  }

  // The server's side, as the operator console reaches it.
  pellumo::server::SqliteStore& Store() {
    // Opened on first use, because the path points at the running server's database, and then kept
    // for the rest of the test.
    if (!store_) {
      pellumo::server::SqliteStore::Options so;
      so.path = (root_ / "server" / "pellumo.db").string();
      so.connections = 1;
      store_ = std::make_unique<pellumo::server::SqliteStore>(so);
    }
    return *store_;
  }
  // Runs one review step in a transaction of its own. fn gets the transaction and a ReviewQueue
  // built from the test's withdrawal settings, and must return a result with ok() and failure().
  template <class Fn>
  void Operate(Fn&& fn) {
    auto tx = Store().Begin(true);
    auto result = fn(*tx, ReviewQueue(config_.withdraw));
    // A failed step returns from here before the commit, so none of its changes are kept.
    ASSERT_TRUE(result.ok()) << result.failure().message;
    tx->Commit();
  }
  // Each call begins a new transaction and so sees what the server has committed by then,
  // independent of the coins cached in the client.
  int ServerCoins() { return Store().Begin(false)->LoadPlayer(PlayerStateManager::Instance().UserId())->coin; }
  std::vector<pellumo::server::WithdrawalRow> Queued() { return Store().Begin(false)->ListWithdrawals({}); }

  std::unique_ptr<pellumo::server::SqliteStore> store_;
};

TEST_F(Withdrawal, TheSlotsShowTheServersTiersAndHideWhatIsLeftOver) {
  // Amounts are in hundredths and the slots show whole units with the rest cut off: 99 becomes $0,
  // 1000 becomes $10 and 150 becomes €1. Three tiers for six slots leave three to hide.
  config_.withdraw.tiers = {{99, 1000, 2, 1, "$"}, {1000, 100000, 2, 1, "$"}, {150, 2000, 2, 1, "€"}};
  Start();
  // Taken before the panel opens, so that its page view is among the reports checked below.
  const size_t mark = ReportMark();
  OpenTiers();
  auto* panel = ModuleManager::Instance().Get<pellumo::CashOutPanel>(ModuleType::CashOutPanel);
  ASSERT_EQ(panel->slots().size(), 6u);
  struct Slot {
    const char* money;
    const char* coins;
  };
  const Slot shown[] = {{"$0", "1000 Coins"}, {"$10", "100000 Coins"}, {"€1", "2000 Coins"}};
  for (int i = 0; i < 3; ++i) {
    const std::string slot = kTiers + "Tier" + std::to_string(i + 1);
    EXPECT_EQ(Text(slot + "/Money"), shown[i].money);
    EXPECT_EQ(Text(slot + "/Price/Value"), shown[i].coins);
  }
  // Slot names count from 1, so indexes 3 to 5 are Tier4 to Tier6.
  for (int i = 3; i < 6; ++i) EXPECT_FALSE(driver_->Read(kTiers + "Tier" + std::to_string(i + 1)).value().activeSelf);

  Tap(kTiers + "Tier2");
  ASSERT_TRUE(RunUntil([this] { return Visible(ModuleType::CashOutConfirmPanel); }));
  EXPECT_FALSE(Visible(ModuleType::CashOutPanel));
  EXPECT_EQ(Text(kConfirm + "Content/Amount/Value"), "$10");
  EXPECT_EQ(Reports({"Withdraw"}, mark),
            (std::vector<std::string>{"Withdraw ga_pv type=pv", "Withdraw ga_withdraw_click type=tab&value=10"}));
  // Back to the tiers, answered from the cache.
  driver_->RunSeconds(0.4f);
  Tap(kConfirm + "CloseBtn");
  // Checked right after the tap, before any more frames are run: a request for the tiers would
  // still be under way here.
  EXPECT_EQ(HttpManager().InFlight(), 0) << "the tiers are not asked for again";
  ASSERT_TRUE(RunUntil([this] { return Visible(ModuleType::CashOutPanel); }));
  EXPECT_FALSE(Visible(ModuleType::CashOutConfirmPanel));
}

TEST_F(Withdrawal, EachCheckAlertsInItsOrderThenTheLoginAndSubmitReserveTheCoinsOnTheServer) {
  Start();
  OpenTiers();
  ChooseFirstTier();
  EXPECT_EQ(Text(kConfirm + "Content/FbBtn/Name"), "Log in with Facebook");
  struct Case {
    const char* account;
    const char* again;
    const char* alert;
  };
  // Each row passes the checks of the rows before it and fails the next. Row two also has
  // differing fields, yet the empty account is reported first; row four differs while nobody is
  // logged in, so the comparison comes before the login check.
  const Case checks[] = {
      {"", "", "Please enter your Account!"},
      {"", "ann@example.com", "Please enter your Account!"},
      {"ann.example.com", "ann.example.com", "Please input a valid email!"},  // the same, but no "@"
      {"ann@example.com", "ann@example.org", "Please enter the same account!"},
      {"ann@example.com", "ann@example.com", "Please login your Facebook Account!"},
  };
  for (const auto& c : checks) {
    EXPECT_EQ(Submit(c.account, c.again), c.alert) << c.account << " / " << c.again;
    // The dialog stays open under the alert, so the alert has to be gone before the next row can
    // type and tap.
    CloseAlert();
  }
  EXPECT_TRUE(Queued().empty()) << "no check sent anything";

  SocialLogin("Ann Lee", "ann.lee@pellumo.test");
  // The desktop login derives its id from the email, which lets the test work out the expected
  // value itself.
  EXPECT_EQ(PlayerStateManager::Instance().FBId(), pellumo::DesktopSocialSdk::IdFor("ann.lee@pellumo.test"));
  EXPECT_EQ(Text(kConfirm + "Content/FbBtn/Name"), "Ann Lee");
  EXPECT_FALSE(driver_->Find(kConfirm + "Content/FbBtn")->GetComponent<engine::Button>()->interactable())
      << "a linked account is shown, not offered";

  // Read before the submit, so the cached balance is checked by its change, while the server's is
  // checked against the starting 200000.
  const int coins = HttpManager().ConfigData()->coin;
  const size_t mark = ReportMark();
  EXPECT_EQ(Submit("ann@example.com", "ann@example.com"), "Submit Suceesfully. Please Wait for Review.");
  EXPECT_EQ(Reports({"Withdraw"}, mark), (std::vector<std::string>{"Withdraw ga_withdraw_withdraw type=tab"}));
  EXPECT_FALSE(Visible(ModuleType::CashOutConfirmPanel));
  EXPECT_EQ(HttpManager().ConfigData()->coin, coins - 50000) << "the tier's cost leaves the cached coins";
  EXPECT_EQ(ServerCoins(), 200000 - 50000) << "and the server reserved them";
  const auto queued = Queued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].account, "ann@example.com");
  // Hundredths again: 500 is the $5 tier.
  EXPECT_EQ(queued[0].cash, 500);
  EXPECT_EQ(queued[0].social_id, PlayerStateManager::Instance().FBId());
  EXPECT_EQ(queued[0].state, static_cast<int>(pellumo::server::WithdrawalState::SUBMITTED));
}

TEST_F(Withdrawal, AServerRefusalTakesNoCoinsAndKeepsTheDialog) {
  config_.withdraw.max_per_player_per_day = 1;
  Start();
  // This changes the id on the client only; without the login request after it the server would
  // know no linked account for the player.
  PlayerStateManager::Instance().SetFBId(77);
  HttpManager().RequestLogin();  // the server learns the linked account, as a social login does
  Settle();
  OpenTiers();
  ChooseFirstTier();
  EXPECT_EQ(Text(kConfirm + "Content/FbBtn/Name"), "UserId:" + std::to_string(PlayerStateManager::Instance().UserId()))
      << "a linked account without a name shows the user id";
  const int coins = HttpManager().ConfigData()->coin;
  // "@" is all the client asks for; the server wants a real address.
  EXPECT_EQ(Submit("ann@example", "ann@example"), "Please input a valid email!");
  CloseAlert();
  EXPECT_EQ(HttpManager().ConfigData()->coin, coins);
  EXPECT_TRUE(Visible(ModuleType::CashOutConfirmPanel));
  // With a limit of one a day this succeeds, which shows that the refused attempt was not counted.
  EXPECT_EQ(Submit("ann@example.com", "ann@example.com"), "Submit Suceesfully. Please Wait for Review.");
  CloseAlert();
  // The accepted submit closed the confirm dialog, so the tier has to be chosen again.
  OpenTiers();
  ChooseFirstTier();
  EXPECT_EQ(Submit("ann@example.com", "ann@example.com"), "You have made today's withdrawals. Please try again tomorrow.");
  // Three submits reached the server and one was accepted, so both balances are down by a single
  // 50000.
  EXPECT_EQ(HttpManager().ConfigData()->coin, coins - 50000);
  EXPECT_EQ(ServerCoins(), 200000 - 50000);
}

TEST_F(Withdrawal, TheReviewIsMailedAtEveryStateAndARejectionGivesTheCoinsBack) {
  Start();
  PlayerStateManager::Instance().SetFBId(77);
  HttpManager().RequestLogin();
  Settle();
  // Two withdrawals are needed, one to be paid and one to be rejected; each accepted submit closes
  // the dialog, so every round starts from the tiers.
  for (int i = 0; i < 2; ++i) {
    OpenTiers();
    ChooseFirstTier();
    ASSERT_EQ(Submit("ann@example.com", "ann@example.com"), "Submit Suceesfully. Please Wait for Review.");
    CloseAlert();
  }
  const auto queued = Queued();  // newest first
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(ServerCoins(), 200000 - 100000);
  // Index 1 is the older withdrawal, which is approved and then paid; index 0, the newer one, is
  // rejected.
  Operate([&](StoreTx& tx, const ReviewQueue& q) { return q.Approve(tx, queued[1].id, now_); });
  Operate([&](StoreTx& tx, const ReviewQueue& q) { return q.MarkPaid(tx, queued[1].id, now_); });
  Operate([&](StoreTx& tx, const ReviewQueue& q) { return q.Reject(tx, queued[0].id, "Account not verified", now_); });
  // Both reservations had left 100000; the rejection returns 50000, and the paid withdrawal stays
  // deducted.
  EXPECT_EQ(ServerCoins(), 200000 - 50000) << "the rejected withdrawal's coins are back";

  // The mail list from the server, newest first, with the game's dates (UTC+8).
  ModuleManager::Instance().Show(ModuleType::MailPanel, {}, true);
  ASSERT_TRUE(RunUntil([this] { return Visible(ModuleType::MailPanel); }));
  driver_->RunSeconds(0.3f);
  auto* mail = ModuleManager::Instance().Get<pellumo::MailPanel>(ModuleType::MailPanel);
  std::vector<std::string> subjects;
  for (const auto& m : mail->shown()) subjects.push_back(m.subject);
  // Six mails: one for each of the two submits, one for each of the three review steps, and the
  // welcome. The review steps share the same now_, so their order cannot come from the time alone.
  EXPECT_EQ(subjects, (std::vector<std::string>{"Withdrawal rejected", "Withdrawal paid", "Withdrawal approved",
                                                "Withdrawal submitted", "Withdrawal submitted", "Welcome to Pellumo!"}));
  const std::string row = "Main/UICanvas/MailPanel/Card/List/Content/";
  auto* content = driver_->Find(row);
  ASSERT_NE(content, nullptr);
  ASSERT_FALSE(content->children().empty());
  // The row's name is taken from the list itself, so the test does not depend on how rows are
  // named.
  const std::string first = row + content->children().front()->name();
  EXPECT_EQ(Text(first + "/Subject"), "Withdrawal rejected");
  EXPECT_EQ(Text(first + "/Content"),
            "Your withdrawal of $5 was rejected: Account not verified. The 50000 coins are back in your balance.");
  EXPECT_EQ(Text(first + "/Date"), "2026.03.14");
  EXPECT_FALSE(driver_->Read("Main/UICanvas/MailPanel/Card/Empty").value().activeSelf);
  Screenshot("cashout/mail_after_review");

  // The paid one asks, once, to be shared: the tiers were cached before it was paid, so a new
  // run asks for them again.
  Quit();
  Launch();
  ASSERT_TRUE(RunChain());
  OpenTiers();
  ASSERT_TRUE(RunUntil([this] { return Visible(ModuleType::CashOutSuccessPanel); }));
  driver_->RunSeconds(0.4f);
  // Marked after the invitation is up, so only the reports caused by the tap are compared.
  const size_t mark = ReportMark();
  Tap("Main/UICanvas/CashOutSuccessPanel/baseUI/Content/Channels/Messenger");
  ASSERT_TRUE(RunUntil([this] { return !Visible(ModuleType::CashOutSuccessPanel); }))
      << "the share's answer closes the invitation";
  EXPECT_EQ(Reports({"WithdrawSuccess"}, mark),
            (std::vector<std::string>{"WithdrawSuccess ga_withdraw_success_share type=tab"}));
  EXPECT_TRUE(Visible(ModuleType::CashOutPanel));
}

TEST_F(Withdrawal, AnUnpublishedCountryIsToldSoAndTheScreenCloses) {
  // Has to be set before Start, as the server takes its settings from config_.
  config_.withdraw.issuing_country = 0;
  Start();
  // The tiers screen does come up first, with the alert over it; confirming the alert is what
  // closes the screen.
  OpenTiers();
  EXPECT_EQ(Alert(), "Unpublished Country");
  CloseAlert();
  EXPECT_FALSE(Visible(ModuleType::CashOutPanel));
}

}  // namespace
