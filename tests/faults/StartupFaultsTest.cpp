// The start-up chain of a fresh install with each of its steps failing in each way: the player
// sees an alert, its OK tries again (and fails again while the server is still down), and once
// the server is back the next OK opens the hub with a registered account whose balances are the
// server's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FaultsFixture.h"
#include "core/state/PlayerStateManager.h"
#include "core/util/Constant.h"
#include "protocol/HttpManager.h"

namespace faults {
namespace {

using pellumo::HttpManager;
using pellumo::PlayerStateManager;

struct Step {
  CmdEnum cmd;
  // Whether the chain waits for this answer (the app report is sent beside it, without a handler).
  bool waited;
  // Whether a new attempt sends it again (a stored token skips the registration and its report).
  bool resent;
};

constexpr Step kSteps[] = {
    {CmdEnum::COMMON_CONFIG, true, true}, {CmdEnum::COMMON_UPDATE, true, true}, {CmdEnum::REGISTER, true, true},
    {CmdEnum::APP_REPORT, false, false},  {CmdEnum::CONFIG, true, true},        {CmdEnum::LOGIN, true, true},
    {CmdEnum::USERSTATUS, true, true},    {CmdEnum::AD_CONFIG, true, true},     {CmdEnum::SIGN_CONFIG, true, false},
};

struct Case {
  Step step;
  Failure failure;
};

std::vector<Case> Cases(bool shortForm) {
  // The short form gives every step one failure and every failure two or three steps; the full
  // form is the rest of the table.
  std::vector<Case> out;
  int s = 0;
  for (const Step& step : kSteps) {
    int f = 0;
    for (Failure failure : kFailures) {
      if (((s + f) % 4 == 0) == shortForm) out.push_back({step, failure});
      ++f;
    }
    ++s;
  }
  return out;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(pellumo::wire::MemberName(info.param.step.cmd)) + "_" + Name(info.param.failure);
}

class StartupFaults : public FaultsFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(StartupFaults, TheFailureShowsItsAlertOkTriesAgainAndTheHubOpensOnceTheServerIsBack) {
  const Case c = GetParam();
  const std::string path = PathOf(c.step.cmd);
  StartServer();
  Inject(c.step.cmd, c.failure);
  Launch();

  // The app report goes beside the chain: an answer that is no answer (a status, a code) stops
  // nothing, and the hub opens while its network alert, if any, waits to be closed.
  const bool silent = !c.step.waited && c.failure == Failure::kStatus500;
  if (silent) {
    ASSERT_TRUE(WaitShown(ModuleType::MainPanel)) << "the hub did not open";
    ASSERT_TRUE(Settle());
    EXPECT_EQ(proxy_->Count(path), 1);
    EXPECT_FALSE(AlertShown()) << AlertMessage();
  } else {
    ASSERT_TRUE(WaitAlert()) << "no alert after the failure of " << path;
    const std::string expected =
        c.failure == Failure::kErrorCode ? kFailureText : std::string(pellumo::Constant::NETWORK_ERROR_TIP);
    EXPECT_EQ(AlertMessage(), expected);
    EXPECT_EQ(proxy_->Count(path), 1);
    if (c.step.waited && c.step.cmd != CmdEnum::SIGN_CONFIG) {
      EXPECT_FALSE(Shown(ModuleType::MainPanel)) << "the hub opened on a chain that did not get through";
      EXPECT_TRUE(Shown(ModuleType::LoginPanel));
    }

    if (c.step.resent) {
      // OK tries again, which fails again while the server is still failing.
      const int before = proxy_->Count(path);
      TapAlert();
      ASSERT_TRUE(WaitAlert()) << "OK did not try again, or the second failure showed nothing";
      EXPECT_EQ(AlertMessage(), c.failure == Failure::kRefused ? pellumo::Constant::NETWORK_ERROR_TIP : expected);
      if (c.failure != Failure::kRefused) {
        EXPECT_EQ(proxy_->Count(path), before + 1) << "the new attempt did not reach " << path;
      }
      EXPECT_FALSE(Shown(ModuleType::MainPanel));
    }
    // The server is back: the next OK gets through.
    Heal();
    CloseAlerts();
  }
  Heal();
  ASSERT_TRUE(WaitShown(ModuleType::MainPanel)) << "the hub did not open once the server was back" << Trace();
  ASSERT_TRUE(Settle());
  CloseAlerts();
  EXPECT_FALSE(PlayerStateManager::Instance().Token().empty()) << "no account";
  EXPECT_GT(PlayerStateManager::Instance().UserId(), 0);
  ASSERT_NE(HttpManager::Instance().ConfigData(), nullptr);
  ASSERT_NE(HttpManager::Instance().AdBannerConfig(), nullptr);
  ExpectHubUsable();
  ExpectBalancesAsTheServers();
}

INSTANTIATE_TEST_SUITE_P(Short, StartupFaults, ::testing::ValuesIn(Cases(true)), CaseName);
INSTANTIATE_TEST_SUITE_P(Full, StartupFaults, ::testing::ValuesIn(Cases(false)), CaseName);

}  // namespace
}  // namespace faults
