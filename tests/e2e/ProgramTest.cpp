// The client program as it is started: headless frames that reach the hub, and the play time
// reported when the back key quits.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ClientApp.h"
#include "host/desktop/DesktopHost.h"
#include "tests/support/GameHarness.h"

namespace {

// The analytics reports written to the data directory's log, as "category event param".
std::vector<std::string> ReportsIn(const std::filesystem::path& log) {
  std::vector<std::string> out;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.value("method", "") == "reportEvent")
      out.push_back(j.value("category", "") + " " + j.value("event", "") + " " + j.value("param", ""));
  }
  return out;
}

bool Has(const std::vector<std::string>& reports, const std::string& prefix) {
  for (const auto& r : reports)
    if (r.rfind(prefix, 0) == 0) return true;
  return false;
}

class Program : public e2e::GameHarness {};

// Headless frames run on the virtual clock but wait for the server's answers, so a few seconds
// of frames get a new player through the start-up chain to the hub.
TEST_F(Program, HeadlessFramesWaitForTheServerAndReachTheHub) {
  pellumo::ClientOptions o;
  o.headless = true;
  o.frames = 300;
  o.dataDir = dataDir_.string();
  o.screenshot = (dataDir_ / "hub.png").string();
  ASSERT_EQ(pellumo::RunClient(o), 0);
  const auto reports = ReportsIn(dataDir_ / "analytics.jsonl");
  EXPECT_TRUE(Has(reports, "app_pellumo ga_appstart")) << "the start-up chain ended";
  EXPECT_TRUE(Has(reports, "PellumoPage ga_pv type=pv")) << "the hub was shown";
  EXPECT_TRUE(std::filesystem::exists(dataDir_ / "hub.png"));
}

TEST_F(Program, TheBackKeyThatQuitsReportsThePlayTime) {
  Launch();
  ASSERT_TRUE(WaitShown(pellumo::ModuleType::MainPanel));
  driver_->RunSeconds(2.0f);
  driver_->PressBack();
  driver_->RunSeconds(0.5f);
  driver_->PressBack();
  ASSERT_TRUE(app_->engine().quitRequested());
  const float playedMs = pellumo::Main::Instance()->playTime() * 1000;
  std::string reported;
  for (const auto& line : app_->desktopHost()->Recorded())
    if (line.value("event", "") == "ga_use_time") reported = line.value("category", "") + " " + line.value("param", "");
  ASSERT_FALSE(reported.empty()) << "no play-time report";
  const std::string prefix = "app_pellumo type=value&value=";
  ASSERT_EQ(reported.rfind(prefix, 0), 0u) << reported;
  EXPECT_NEAR(std::stof(reported.substr(prefix.size())), playedMs, 50) << reported;
}

}  // namespace
