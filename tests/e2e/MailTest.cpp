// The mail list from the real server: opened by the hub's mail button, shown from the cache at
// once and refreshed quietly the next time, the empty-mailbox picture for an empty answer, and the
// mail card in place of the home card while it is open.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "hub/mail/MailPanel.h"
#include "server/rules/Mail.h"
#include "host/desktop/DesktopAdService.h"
#include "tests/support/GameClientFixture.h"

using pellumo::EventType;
using pellumo::ModuleManager;
using pellumo::ModuleType;
using pellumo::PlayerStateManager;

namespace {

const std::string kMail = "Main/UICanvas/MailPanel/";

class MailList : public gametest::GameClientFixture {
 protected:
  void SetUp() override {
    GameClientFixture::SetUp();
    StartServer();
    Launch();
    ASSERT_TRUE(RunChain());
    ModuleManager::Instance().Show(ModuleType::MainPanel);
    driver_->RunSeconds(0.3f);
  }
  std::vector<ModuleType> shown_;
  pellumo::MailPanel* Panel() { return ModuleManager::Instance().Get<pellumo::MailPanel>(ModuleType::MailPanel); }
  std::vector<std::string> Shown() {
    std::vector<std::string> subjects;
    for (const auto& m : Panel()->shown()) subjects.push_back(m.subject);
    return subjects;
  }
  // A message the server files for the player, as the review queue or an operator does.
  void ServerMail(const std::string& subject) {
    pellumo::server::SqliteStore::Options so;
    so.path = (root_ / "server" / "pellumo.db").string();
    so.connections = 1;
    pellumo::server::SqliteStore store(so);
    auto tx = store.Begin(true);
    pellumo::server::SendMail(*tx, PlayerStateManager::Instance().UserId(), pellumo::server::MailScenario::OPERATOR,
                              subject, "Hello from the team.", now_);
    tx->Commit();
  }
  void TapBack() {
    Tap(kMail + "Header/CloseBtn");
    driver_->RunFrames(2);
  }
  // Whether the card area comes to show `name` (cards load after a moment); "" for none.
  bool CardBecomes(const std::string& name) {
    auto* ads = engine_->FindSystem<pellumo::DesktopAdService>();
    if (!ads) return false;
    const bool seen = driver_->RunUntil([&] { return ads->cardAd() == name; }, 5);
    if (!seen) ADD_FAILURE() << "the card area shows \"" << ads->cardAd() << "\", not \"" << name << "\"";
    return seen;
  }
};

TEST_F(MailList, TheHubButtonOpensTheServersMailThenTheCacheShowsAtOnceAndIsRefreshedQuietly) {
  ServerMail("Hello");
  HttpManager().ConfigData()->message_red = 1;
  // Which panels show, in order (the loading cover comes and goes within frames).
  std::vector<ModuleType>& shown = shown_;
  ModuleManager::Instance().AddEventListener(EventType::SHOW, pellumo::EventListener::Keyed(this, [this](const pellumo::BaseEvent& e) {
    if (const ModuleType* type = e.Get<ModuleType>()) shown_.push_back(*type);
  }));
  ModuleManager::Instance().Show(ModuleType::MainPanel);
  Tap("Main/UICanvas/MainPanel/Body/Buttons/Mail");
  EXPECT_FALSE(driver_->Read("Main/UICanvas/MainPanel/Body/Buttons/Mail/RedPoint").value().activeSelf);
  EXPECT_FALSE(Visible(ModuleType::MailPanel)) << "the first opening waits for the answer";
  ASSERT_TRUE(RunUntil([this] { return Visible(ModuleType::MailPanel); }));
  EXPECT_EQ(shown, (std::vector<ModuleType>{ModuleType::LoadingPanel, ModuleType::MailPanel})) << "under the cover";
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Hello", "Welcome to Pellumo!"}));
  EXPECT_TRUE(CardBecomes("PellumoGame_Mail")) << "the mail card replaces the home card";
  TapBack();
  EXPECT_FALSE(Visible(ModuleType::MailPanel));
  EXPECT_TRUE(CardBecomes("PellumoGame_Homepage"));

  // New mail meanwhile: the second opening shows the cached list at once, without the cover,
  // and the refresh that follows changes the cache but not the list on screen.
  ServerMail("Second");
  shown.clear();
  Tap("Main/UICanvas/MainPanel/Body/Buttons/Mail");
  EXPECT_TRUE(Visible(ModuleType::MailPanel));
  Settle();  // the refresh
  EXPECT_EQ(shown, (std::vector<ModuleType>{ModuleType::MailPanel})) << "no cover for the quiet refresh";
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Hello", "Welcome to Pellumo!"}));
  ASSERT_NE(HttpManager().MessageItemList(), nullptr);
  EXPECT_EQ(HttpManager().MessageItemList()->front().subject, "Second");
  TapBack();
  Tap("Main/UICanvas/MainPanel/Body/Buttons/Mail");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Second", "Hello", "Welcome to Pellumo!"}));
  Settle();
}

TEST_F(MailList, AnEmptyAnswerShowsTheEmptyMailboxAndNoRows) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root_ / "server" / "pellumo.db").string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM messages", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  ModuleManager::Instance().Show(ModuleType::MailPanel, {}, true);
  ASSERT_TRUE(RunUntil([this] { return Visible(ModuleType::MailPanel); }));
  driver_->RunSeconds(0.2f);
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(driver_->Read(kMail + "Card/Empty").value().activeSelf);
  auto* content = driver_->Find(kMail + "Card/List/Content");
  ASSERT_NE(content, nullptr);
  int rows = 0;
  for (const auto& child : content->children()) rows += child->activeSelf() ? 1 : 0;
  EXPECT_EQ(rows, 0);
  Screenshot("hub/mail_empty");
}

}  // namespace
