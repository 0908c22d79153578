/*
 * Runs the real client against an in-process server and gives the quiz tests their ways to drive
 * and inspect it. Boot starts the server, writes the ad settings, starts the client and then waits
 * for the configuration requests to finish; the other helpers use the driver and caches that this
 * leaves ready. Log lines are collected from SetUp on, and the request counts are read from them.
 */
#include "QuizClientFixture.h"

#include "tests/support/TestServer.h"

#include <algorithm>
#include <fstream>

#include "core/bus/EventDispatcher.h"
#include "core/boot/GamesManager.h"
#include "core/panels/ModuleManager.h"
#include "engine/base/Log.h"
#include "engine/render/Text.h"
#include "host/desktop/DesktopAdService.h"
#include "host/desktop/RewardedVideoSimulator.h"
#include "core/widgets/ChoiceItem.h"
#include "modes/quiz/EnergyAlertData.h"
#include "modes/quiz/QuizController.h"
#include "modes/quiz/QuizPanelV_1_1_1.h"

namespace quiztest {

using pellumo::HttpManager;
using pellumo::ModuleManager;
using pellumo::ModuleType;

void QuizClientFixture::SetUp() {
  engine::Log::SetSink([this](engine::LogLevel, std::string_view line) { logLines_.emplace_back(line); });
  // Requests and ads run on real time: while an ad is under way the frames keep pace with it.
  client_.AddBusy([] {
    // TryGet is used because this can be asked when no engine exists, before Boot or after Quit;
    // the client then counts as not busy.
    auto* e = engine::Engine::TryGet();
    auto* video = e ? e->FindSystem<pellumo::RewardedVideoSimulator>() : nullptr;
    if (video && (video->isLoading() || video->isPlaying())) return true;
    auto* ads = e ? e->FindSystem<pellumo::DesktopAdService>() : nullptr;
    return ads && !ads->fullScreenAd().empty();
  });
}

// The client quits before its server goes, so it does not outlive what it talks to. The sink is
// replaced last: it writes to logLines_, so it keeps the shutdown lines but must be gone before
// the fixture is destroyed.
void QuizClientFixture::TearDown() {
  client_.Quit();
  server_.reset();
  engine::Log::SetSink({});
}

// A failed assertion leaves only Boot, not the test that called it, so a caller that goes on must
// look at HasFatalFailure first.
void QuizClientFixture::Boot(const Json& overrides, const std::filesystem::path& questions) {
  // A second boot in one test is a later launch on the same data directory.
  client_.Quit();
  server_.reset();
  // The server: the shipped rules without the request rate limit, plus the test's changes.
  std::string error;
  server_ = testsupport::StartTestServer(dir_.Path(), dir_ / "rules.json", overrides, &error, questions.string());
  ASSERT_TRUE(server_) << error;

  // Short ads that end by themselves, as a viewer who watches them through would.
  std::ofstream(dir_ / "settings.json") << R"({"advertising": {
      "rewarded_simulator": {"init_seconds": 0.1, "load_seconds": 0.2, "video_seconds": 0.5, "auto_close_seconds": 0.7},
      "host_ads": {"load_seconds": 0.1, "countdown_seconds": 1, "auto_close_seconds": 0.2}}})";

  pellumo::GameApp::Options o;
  o.headless = true;
  o.dataDir = dir_.Path();
  // The address comes from the running server, which is why the server starts before the client.
  o.serverUrl = server_->url();
  o.showFirstScreen = false;
  auto booted = client_.Boot(o);
  ASSERT_TRUE(booted) << booted.error().message;
  pellumo::GamesManager::Instance().IsOpenLog = true;  // the request log lines are checked
  auto started = client_.Start();  // Main's first frame: the managers set up, the ad SDK starts
  ASSERT_TRUE(started) << started.error().message;
  // Borrowed from client_ and taken anew at each Boot; a pointer kept from an earlier boot is
  // stale.
  engine_ = &client_.engine();
  driver_ = &client_.driver();
  host_ = client_.app().desktopHost();

  http().RequestCommonConfig();
  // Both conditions are needed: the sign data shows that the chain got that far, and the zero
  // shows that no other answer is still on its way.
  WaitFor([this] { return http().SignConfigData() != nullptr && http().InFlight() == 0; }, "the server chain");
  ASSERT_NE(http().ConfigData(), nullptr);
  ASSERT_NE(http().AdBannerConfig(), nullptr);
  // The hub loads the shop's catalogue when it is shown; the top-up dialogs show its prices.
  http().RequestShopConfig();
  WaitFor([this] { return http().LanternDataList() != nullptr && http().InFlight() == 0; }, "the shop catalogue");
}

void QuizClientFixture::WaitFor(const std::function<bool()>& done, const char* what, double realSeconds) {
  ASSERT_TRUE(driver_->RunUntil(done, realSeconds)) << "waited in vain for " << what;
}

void QuizClientFixture::Tap(const std::string& path) {
  auto tapped = driver_->Tap(path);
  ASSERT_TRUE(tapped) << tapped.error().message;
}

bool QuizClientFixture::Visible(ModuleType type) const { return ModuleManager::Instance().ModuleIsShow(type); }

// A function that returns a value cannot use ASSERT, so a failed read is recorded and gives an
// empty text.
std::string QuizClientFixture::TextOf(const std::string& path) {
  auto state = driver_->Read(path);
  EXPECT_TRUE(state) << path;
  return state ? state.value().text : "";
}

std::filesystem::path QuizClientFixture::Screenshot(const std::string& name) {
  const auto folder = std::filesystem::path(PELLUMO_BINARY_DIR) / "screenshots" / "quiz";
  std::filesystem::create_directories(folder);
  const auto file = folder / (name + ".png");
  auto saved = driver_->SaveScreenshot(file);
  EXPECT_TRUE(saved) << (saved ? "" : saved.error().message);
  return file;
}

// With too little energy this runs twice, once to open the dialog and once more from the ad's
// success, so quizButtonRuns_ ends at 2 if the ad paid enough. Energy equal to the cost is enough
// to play.
void QuizClientFixture::PressQuizButton() {
  ++quizButtonRuns_;
  const int cost = http().AdBannerConfig()->play_one_use_energy;
  if (config().energy.energy < cost) {
    pellumo::EnergyAlertData data;
    data.onAdSuccess = [this] { PressQuizButton(); };
    ModuleManager::Instance().Show(ModuleType::EnergyAlertPanel, data);
    return;
  }
  pellumo::QuizController::Instance().StartGame();
}

pellumo::QuizPanelV_1_1_1* QuizClientFixture::Quiz() const {
  return ModuleManager::Instance().Get<pellumo::QuizPanelV_1_1_1>(ModuleType::QuizPanelV_1_1_1);
}

void QuizClientFixture::WaitForReady() {
  WaitFor(
      [this] {
        auto* quiz = Quiz();
        return quiz && !quiz->IsHide() && quiz->gameStatus == pellumo::GameStatus::READY;
      },
      "a playable question");
}

// The node name holds the choice's position, not its value, so the value has to be looked up among
// the four choices. The panel must already exist.
std::string QuizClientFixture::ChoicePath(int value) const {
  for (int i = 0; i < 4; ++i)
    if (Quiz()->choice(i)->value == value) return std::string(kQuiz) + "/Choices/Items/Choice" + std::to_string(i);
  ADD_FAILURE() << "no choice shows the value " << value;
  return "";
}

// Takes the first match in the topic's order, so the same exclusions give the same value again.
// The list is passed by value, and adding the right answer does not change the caller's copy.
int QuizClientFixture::WrongValue(std::vector<int> except) const {
  except.push_back(Quiz()->topic().answer);
  for (const auto& c : Quiz()->topic().list)
    if (std::find(except.begin(), except.end(), c.value) == except.end()) return c.value;
  ADD_FAILURE() << "no wrong choice is left";
  return -1;
}

void QuizClientFixture::Pick(int value) { Tap(ChoicePath(value)); }

void QuizClientFixture::TapAlert(bool ok) {
  WaitFor([this] { return Visible(ModuleType::AlertPanel); }, "the alert");
  driver_->RunSeconds(0.3f);
  Tap(std::string(kAlert) + (ok ? "/baseUI/Buttons/OkBtn" : "/baseUI/CloseBtn"));
  // Gives the tap time to take effect, so that a wait for a following alert is not met by this
  // one.
  driver_->RunSeconds(0.2f);
}

// Counts over the whole test, including earlier boots, so callers compare differences. The
// "?data=" closes the path: "/game/reward" does not count requests to "/game/reward/new".
int QuizClientFixture::RequestsTo(const std::string& path) const {
  const std::string prefix = "http request>>>>>>：";
  return static_cast<int>(std::count_if(logLines_.begin(), logLines_.end(), [&](const std::string& line) {
    return line.rfind(prefix, 0) == 0 && line.find(path + "?data=") != std::string::npos;
  }));
}

}  // namespace quiztest
