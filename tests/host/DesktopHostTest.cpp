/*
 * Runs the desktop host the way the game uses it, through NativeCallUtil, and now and then by
 * method name through Call. Each test gets a host made on the fixture's data directory and
 * installed as the current one. The effects are then read from where they land: the recorded calls
 * and their log file, the addresses opened, the haptics counters or a fake ad service. Set-up
 * order matters, since a call reaches whichever host and ad service are installed at that moment.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HostFixture.h"
#include "core/boot/GamesManager.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/state/PlayerStateManager.h"
#include "engine/base/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/services/UrlOpener.h"
#include "host/desktop/DesktopHost.h"
#include "protocol/wire/KeyFile.h"

using pellumo::DesktopHost;
using pellumo::HostValue;
using pellumo::NativeCallUtil;
using Json = nlohmann::ordered_json;

namespace {

class DesktopHostTest : public hosttest::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The host starts with default settings and the debug flag off. Create can fail, so the result
    // is asserted before its value is taken.
    auto made = DesktopHost::Create(settings_, DataDir(), false);
    ASSERT_TRUE(made) << made.error().message;
    host_ = made.value();
    NativeCallUtil::Instance().SetHost(host_);
  }
  // Each line must be a complete JSON object. A broken line makes parse throw, which fails the
  // test instead of being skipped.
  std::vector<Json> AnalyticsFile() const {
    std::vector<Json> lines;
    std::ifstream in(host_->AnalyticsFile());
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
  }
  NativeCallUtil& native() { return NativeCallUtil::Instance(); }

  pellumo::AppSettings settings_;
  std::shared_ptr<DesktopHost> host_;
};

TEST_F(DesktopHostTest, AnswersTheBuildAndSettingsFacts) {
  EXPECT_FALSE(native().IsDebug());
  EXPECT_EQ(native().GetReferrers(), "");
  // The version must be exactly three numbers joined by dots, such as 1.2.3, because regex_match
  // has to cover the whole text.
  EXPECT_TRUE(std::regex_match(native().GetVersionName(), std::regex(R"(\d+\.\d+\.\d+)"))) << native().GetVersionName();

  pellumo::AppSettings settings;
  settings.referrers = "utm_source=shelf";
  auto fromSettings = DesktopHost::Create(settings, DataDir(), false).value();
  // Call answers with a variant, and std::get throws if it holds another type, so the line checks
  // the kind of answer as well as its value.
  EXPECT_EQ(std::get<std::string>(fromSettings->Call("getReferrers", {})), "utm_source=shelf");
  EXPECT_FALSE(std::get<bool>(fromSettings->Call("isDebug", {})));
  EXPECT_TRUE(std::get<bool>(DesktopHost::Create(settings, DataDir(), true).value()->Call("isDebug", {})))
      << "the command-line flag";
  // The flag is off this time, so the answer comes from the settings alone: either source is
  // enough to turn debug on.
  settings.debug = true;
  EXPECT_TRUE(std::get<bool>(DesktopHost::Create(settings, DataDir(), false).value()->Call("isDebug", {})));
}

TEST_F(DesktopHostTest, InstallReadsTheSettingsFileAndBecomesTheHost) {
  // A directory of its own keeps the settings file and the key file made here apart from those of
  // the fixture.
  testsupport::TempDir other;
  // The unnamed stream closes at the end of the statement, so the text is on disk before Install
  // reads it.
  std::ofstream(other / pellumo::AppSettings::kFileName)
      << R"({"support_email": "help@pellumo.example", "store_page_url": "https://store.example/p"})";
  auto installed = DesktopHost::Install(other.Path(), true);
  ASSERT_TRUE(installed) << installed.error().message;
  EXPECT_EQ(native().host(), installed.value().get());
  EXPECT_TRUE(native().IsDebug());
  EXPECT_EQ(pellumo::AppSettings::Current().supportEmail, "help@pellumo.example");
  EXPECT_EQ(pellumo::PlatformServices::options().dataDir, other.Path());
  EXPECT_TRUE(std::filesystem::exists(other / pellumo::wire::kKeyFileName));

  // Opening the stream again replaces the earlier settings. A text where a boolean belongs must be
  // refused, with the name of the key in the message.
  std::ofstream(other / pellumo::AppSettings::kFileName) << R"({"debug": "yes"})";
  auto refused = DesktopHost::Install(other.Path(), false);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("\"debug\""), std::string::npos) << refused.error().message;
  EXPECT_EQ(native().host(), installed.value().get()) << "a failed install leaves the host as it was";
}

TEST_F(DesktopHostTest, ReportsAndStandInCallsBecomeJsonLinesInTheAnalyticsLog) {
  native().ReportEvent("app_pellumo", "ga_use_time", "type=value&value=1234.5");
  native().SendAttribution("ga_ad");
  native().InitAttributionSDK(41);
  native().StartByAntiSpamSdk(41);
  native().LoginByAntiSpamSdk(41);
  native().InitAdSDK("41");
  native().ShowAd("Hub_Ad", "card");

  const std::vector<Json> lines = AnalyticsFile();
  ASSERT_EQ(lines.size(), 7u);
  // Compared with the times still in place, so file and memory must agree on those too.
  EXPECT_EQ(lines, host_->Recorded()) << "the file holds what the run recorded";
  // The time differs on each run, so it is checked for presence and then removed. The JSON type
  // keeps its keys in order, which means the expected objects must list their fields in the order
  // the host writes them.
  auto without_time = [](Json j) {
    EXPECT_TRUE(j.contains("time_ms"));
    j.erase("time_ms");
    return j;
  };
  EXPECT_EQ(without_time(lines[0]), Json::parse(R"({"method":"reportEvent","category":"app_pellumo",
      "event":"ga_use_time","param":"type=value&value=1234.5"})"));
  EXPECT_EQ(without_time(lines[1]), Json::parse(R"({"method":"sendAttribution","event":"ga_ad"})"));
  EXPECT_EQ(without_time(lines[2]), Json::parse(R"({"method":"initAttributionSDK","user_id":41})"));
  EXPECT_EQ(without_time(lines[3]),
            Json::parse(R"({"method":"startByAntiSpamSdk","app":"pellumo","user_id":41,"channel":"gp"})"));
  EXPECT_EQ(without_time(lines[4]), Json::parse(R"({"method":"loginByAntiSpamSdk","user_id":41})"));
  // The ad SDK receives the player's id as a text, while the attribution and anti-spam calls above
  // record it as a number.
  EXPECT_EQ(without_time(lines[5]), Json::parse(R"({"method":"initAdSDK","user_id":"41"})"));
  EXPECT_EQ(without_time(lines[6]), Json::parse(R"({"method":"showAd","ad_name":"Hub_Ad","ad_type":"card"})"));

  struct stat st {};
  ASSERT_EQ(::stat(host_->AnalyticsFile().c_str(), &st), 0);
  // The mask keeps only the permission bits: 0600 lets the owner read and write and gives nobody
  // else access.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the log holds the player's id";
}

TEST_F(DesktopHostTest, AdCallsGoToTheAdServiceWhenThereIsOne) {
  // Notes each call with its arguments, so the test can check both the routing and the order.
  struct FakeAds : pellumo::HostAds {
    std::vector<std::string> seen;
    void InitAdSDK(const std::string& id) override { seen.push_back("init " + id); }
    void ShowAd(const std::string& n, const std::string& t) override { seen.push_back("show " + n + " " + t); }
    void HideAd(const std::string& n, const std::string& t) override { seen.push_back("hide " + n + " " + t); }
    void PreloadAd(const std::string& n, const std::string& t) override { seen.push_back("preload " + n + " " + t); }
  };
  auto ads = std::make_shared<FakeAds>();
  // From here on ad calls go to the service in place of the log, which is why nothing may be
  // recorded at the end.
  host_->SetAds(ads);
  native().InitAdSDK("9");
  native().PreloadAd("Quiz_Reward", "rewarded");
  native().ShowAd("Quiz_Reward", "rewarded");
  native().HideAd("Hub_Ad", "card");
  EXPECT_EQ(ads->seen, (std::vector<std::string>{"init 9", "preload Quiz_Reward rewarded", "show Quiz_Reward rewarded",
                                                 "hide Hub_Ad card"}));
  EXPECT_TRUE(host_->Recorded().empty());
}

TEST_F(DesktopHostTest, ShareAndContactOpenAddressesThroughTheUrlOpener) {
  // Taken before any call and read after them all: the reference follows the opener's list as it
  // grows.
  const auto& opened = engine_->System<engine::UrlOpener>().Opened();
  EXPECT_TRUE(native().Share("https://store.example/pellumo", "Pellumo", "Play Pellumo", pellumo::ShareChannel::System));
  EXPECT_FALSE(native().Share("", "Pellumo", "Play Pellumo", pellumo::ShareChannel::App))
      << "no address configured: nothing was shared";
  // A file address is not opened, and the caller learns of it through the false result.
  EXPECT_FALSE(native().Share("file:///etc/passwd", "Pellumo", "Play Pellumo", pellumo::ShareChannel::App));
  native().ContactUs(4242, "help+desk@pellumo.example");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], "https://store.example/pellumo");
  // Reserved characters in the address and the texts are percent-encoded: "+" becomes %2B, a space
  // %20 and ":" %3A, while the "@" between name and domain stays.
  EXPECT_EQ(opened[1], "mailto:help%2Bdesk@pellumo.example?subject=Pellumo%20support&body=User%20id%3A%204242");
  ASSERT_EQ(host_->Recorded().size(), 3u);
  // The channel is recorded as its number, 5 for System. A share that did not happen is recorded
  // too, with shared set to false.
  EXPECT_EQ(host_->Recorded()[0]["channel"], 5);
  EXPECT_EQ(host_->Recorded()[0]["shared"], true);
  EXPECT_EQ(host_->Recorded()[1]["shared"], false);
}

TEST_F(DesktopHostTest, VibrationUsesTheHapticsServiceAndObeysTheSwitch) {
  // The vibration switch is part of the player state, so that has to be set up before the first
  // Shock.
  pellumo::PlayerStateManager::Instance().Setup();
  native().Shock();
  EXPECT_EQ(host_->shockCount(), 1);
  engine::Haptics& haptics = pellumo::PlatformServices::Get().Haptic();
  EXPECT_EQ(haptics.PulseCount(), 1);
  // A pulse is counted even on a machine that cannot vibrate, but a rumble only where haptics are
  // available, so the expected number depends on the machine.
  EXPECT_EQ(host_->rumbleCount(), haptics.Available() ? 1 : 0) << haptics.Description();

  pellumo::PlayerStateManager::Instance().SetIsShockOn(false);
  native().Shock();
  EXPECT_EQ(host_->shockCount(), 1) << "with vibration off the host is not called";
  EXPECT_EQ(haptics.PulseCount(), 1);
}

TEST_F(DesktopHostTest, AnUnknownMethodOrAWrongArgumentIsLoggedAndAnswersNothing) {
  std::vector<std::string> lines;
  auto previous = engine::Log::SetSink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
  pellumo::GamesManager::Instance().IsOpenLog = true;
  const HostValue unknown = host_->Call("launchRockets", {});
  // Arguments are counted from 1: "cat" is the first, the number 5 is a wrong second, and the
  // third is missing. Both faults are logged, yet the call is still carried out.
  host_->Call("reportEvent", {std::string("cat"), 5});
  // Put back before the assertions, as the sink refers to a local vector and a failing ASSERT
  // would leave the test early.
  engine::Log::SetSink(previous);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(unknown));
  // One entry for two calls: the unknown method leaves no record, only its log line.
  ASSERT_EQ(host_->Recorded().size(), 1u);
  EXPECT_EQ(host_->Recorded()[0]["event"], "") << "a number where a text belongs reads as empty";
  auto has = [&](const std::string& part) {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("host has no method>>>>>>launchRockets"));
  EXPECT_TRUE(has("reportEvent wants a text as argument 2"));
  EXPECT_TRUE(has("reportEvent wants a text as argument 3"));
}

}  // namespace
