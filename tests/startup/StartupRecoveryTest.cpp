// The startup screen when the game API cannot be reached: every failure ends on the network
// alert, whose buttons start a new attempt, and the hub opens only after an attempt that got
// through every step.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "core/panels/AlertPanel.h"
#include "core/startup/LoginPanel.h"
#include "core/state/PlayerStateManager.h"
#include "core/util/Constant.h"
#include "protocol/HttpManager.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestServer.h"

using pellumo::HttpManager;
using pellumo::ModuleManager;
using pellumo::ModuleType;

namespace {

// A loopback address on which nothing listens: connections are refused.
std::string RefusingUrl() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(s);
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

class StartupRecovery : public e2e::GameHarness {
 protected:
  // The game server with `overrides`, on the client's data directory (so they share the keys),
  // and the client's settings sending the game API to an address nobody answers.
  void LaunchWithTheGameApiDown(const nlohmann::json& overrides = nlohmann::json::object()) {
    std::string error;
    server_ = testsupport::StartTestServer(dataDir_, tempDir_.Path() / "rules.json", overrides, &error);
    ASSERT_TRUE(server_) << error;
    serverUrl_ = server_->url();
    const std::string settings = nlohmann::json{{"release_host", RefusingUrl()}}.dump();
    Launch(settings.c_str());
  }
  void TearDown() override {
    GameHarness::TearDown();
    server_.reset();
  }
  pellumo::LoginPanel* Login() { return ModuleManager::Instance().Get<pellumo::LoginPanel>(ModuleType::LoginPanel); }
  pellumo::AlertPanel* Alert() { return ModuleManager::Instance().Get<pellumo::AlertPanel>(ModuleType::AlertPanel); }
  // Waits for the alert showing `message` and its pop-in.
  void WaitForAlert(const std::string& message) {
    ASSERT_TRUE(driver_->RunUntil([&] { return Shown(ModuleType::AlertPanel) && Alert()->shownMessage() == message; }))
        << "no alert \"" << message << "\"";
    driver_->RunSeconds(0.3f);
  }
  void TapOk() { Tap("Main/UICanvas/AlertPanel/baseUI/Buttons/OkBtn"); }

  std::unique_ptr<pellumo::server::EmbeddedServer> server_;
};

TEST_F(StartupRecovery, TheNetworkAlertWaitsBehindTheVersionNoticeAndItsOkStartsAgain) {
  LaunchWithTheGameApiDown({{"common", {{"update", {{"latest_version_code", 7}, {"subject", "Update"},
                                                    {"content", "A new version is here."}}}}}});
  // The version notice comes first; the registration's network failure follows it.
  WaitForAlert("A new version is here.");
  ASSERT_TRUE(driver_->RunUntil([&] { return HttpManager::Instance().InFlight() == 0 && Alert()->waiting() == 1; }))
      << "the network alert was not kept";
  TapOk();
  WaitForAlert(pellumo::Constant::NETWORK_ERROR_TIP);
  // Its OK starts a new attempt, which fails at the registration again.
  const int before = Login()->loadCompleteCount();
  TapOk();
  WaitForAlert(pellumo::Constant::NETWORK_ERROR_TIP);
  EXPECT_EQ(Login()->loadCompleteCount(), before) << "the same steps of a new attempt";
  // The game API is back: the next attempt gets through and the hub opens with an account.
  HttpManager::settings().releaseHost = "";
  TapOk();
  ASSERT_TRUE(WaitShown(ModuleType::MainPanel));
  EXPECT_FALSE(pellumo::PlayerStateManager::Instance().Token().empty());
}

TEST_F(StartupRecovery, RetriesCountEachAttemptAfreshAndTheHubWaitsForAWholeOne) {
  LaunchWithTheGameApiDown();
  for (int attempt = 1; attempt <= 5; ++attempt) {
    SCOPED_TRACE(attempt);
    WaitForAlert(pellumo::Constant::NETWORK_ERROR_TIP);
    // The common configuration and the version step come from the other API; registration fails.
    EXPECT_EQ(Login()->loadCompleteCount(), 2);
    driver_->RunSeconds(2);
    EXPECT_LT(Login()->loadingIndex(), 3) << "time alone does not move the bar onto a step not done";
    EXPECT_FALSE(Shown(ModuleType::MainPanel));
    TapOk();
  }
  WaitForAlert(pellumo::Constant::NETWORK_ERROR_TIP);
  EXPECT_FALSE(Shown(ModuleType::MainPanel));
  EXPECT_TRUE(pellumo::PlayerStateManager::Instance().Token().empty());

  HttpManager::settings().releaseHost = "";
  TapOk();
  ASSERT_TRUE(WaitShown(ModuleType::MainPanel));
  EXPECT_EQ(Login()->loadCompleteCount(), pellumo::LoginPanel::REQUEST_SERVER_TOTAL);
  EXPECT_FALSE(pellumo::PlayerStateManager::Instance().Token().empty());
  ASSERT_NE(HttpManager::Instance().ConfigData(), nullptr);
  ASSERT_NE(HttpManager::Instance().AdBannerConfig(), nullptr);
}

}  // namespace
