#include "QuizClientFixture.h"

#include "tests/support/TestServer.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "core/boot/CoreRegistration.h"
#include "core/bus/EventDispatcher.h"
#include "core/boot/GamesManager.h"
#include "core/boot/Main.h"
#include "core/panels/ModuleManager.h"
#include "core/state/PlatformServices.h"
#include "core/boot/SingletonInstance.h"
#include "engine/base/Log.h"
#include "engine/render/Text.h"
#include "engine/scene/Scene.h"
#include "engine/services/WallClock.h"
#include "engine/template/Templates.h"
#include "host/desktop/DesktopHost.h"
#include "host/MonetisationSetup.h"
#include "host/desktop/DesktopAdService.h"
#include "host/desktop/RewardedVideoSimulator.h"
#include "hub/HubRegistration.h"
#include "hub/rewards/RewardsRegistration.h"
#include "modes/ModesRegistration.h"
#include "modes/quiz/ChoiceItem.h"
#include "modes/quiz/EnergyAlertData.h"
#include "modes/quiz/QuizController.h"
#include "modes/quiz/QuizPanelV_1_1_1.h"

namespace quiztest {

using pellumo::HttpManager;
using pellumo::ModuleManager;
using pellumo::ModuleType;

void QuizClientFixture::SetUp() {
  static int serial = 0;
  dir_ = std::filesystem::temp_directory_path() /
         ("pellumo-quiz-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  engine::Log::SetSink([this](engine::LogLevel, std::string_view line) { logLines_.emplace_back(line); });
}

void QuizClientFixture::TearDown() {
  driver_.reset();
  engine_.reset();
  pellumo::ResetSingletons();
  pellumo::Main::hooks() = {};
  server_.reset();
  host_.reset();
  HttpManager::SetEmbeddedServerUrl("");
  pellumo::PlatformServices::options() = {};
  engine::WallClock::Default().Reset();
  engine::Log::SetSink({});
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void QuizClientFixture::Boot(const Json& overrides, const std::filesystem::path& questions) {
  // A second boot in one test is a later launch on the same data directory.
  driver_.reset();
  engine_.reset();
  pellumo::ResetSingletons();
  server_.reset();
  // The server: the shipped rules without the request rate limit, plus the test's changes.
  std::string error;
  server_ = testsupport::StartTestServer(dir_, dir_ / "rules.json", overrides, &error, questions.string());
  ASSERT_TRUE(server_) << error;

  // Short ads that end by themselves, as a viewer who watches them through would.
  std::ofstream(dir_ / "settings.json") << R"({"advertising": {
      "rewarded_simulator": {"init_seconds": 0.1, "load_seconds": 0.2, "video_seconds": 0.5, "auto_close_seconds": 0.7},
      "host_ads": {"load_seconds": 0.1, "countdown_seconds": 1, "auto_close_seconds": 0.2}}})";

  pellumo::ResetSingletons();
  pellumo::Main::hooks() = {};
  pellumo::Main::hooks().showFirstScreen = [] {};
  pellumo::PlatformServices::options() = {};
  pellumo::PlatformServices::options().dataDir = dir_;
  engine::Engine::Options eo;
  eo.headless = true;
  auto made = engine::Engine::Create(eo);
  ASSERT_TRUE(made) << made.error().message;
  engine_ = std::move(made).value();
  pellumo::RegisterCoreComponents();
  pellumo::RegisterHubComponents();
  pellumo::RegisterRewardsComponents();
  pellumo::RegisterModesComponents();
  auto host = pellumo::DesktopHost::Install(dir_, false);
  ASSERT_TRUE(host) << host.error().message;
  host_ = host.value();
  auto installed = pellumo::MonetisationSetup::InstallDesktop(*host_, dir_);
  ASSERT_TRUE(installed) << installed.error().message;
  HttpManager::SetEmbeddedServerUrl(server_->url());
  pellumo::GamesManager::Instance().IsOpenLog = true;  // the request log lines are checked
  auto scene = engine_->templates().Instantiate("Scene/Main", engine_->scene().root());
  ASSERT_TRUE(scene) << scene.error().message;

  driver_ = std::make_unique<engine::TestDriver>(*engine_);
  // Requests and ads run on real time: while one is under way the frames keep pace with it.
  engine::Engine* e = engine_.get();
  driver_->AddBusy([e] {
    if (HttpManager::Instance().InFlight() > 0) return true;
    auto* video = e->FindSystem<pellumo::RewardedVideoSimulator>();
    if (video && (video->isLoading() || video->isPlaying())) return true;
    auto* ads = e->FindSystem<pellumo::DesktopAdService>();
    return ads && !ads->fullScreenAd().empty();
  });
  driver_->RunFrames(1);  // Main's first frame: the managers set up, the ad SDK starts

  http().RequestCommonConfig();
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

std::string QuizClientFixture::ChoicePath(int value) const {
  for (int i = 0; i < 4; ++i)
    if (Quiz()->choice(i)->value == value) return std::string(kQuiz) + "/Choices/Items/Choice" + std::to_string(i);
  ADD_FAILURE() << "no choice shows the value " << value;
  return "";
}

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
  driver_->RunSeconds(0.2f);
}

int QuizClientFixture::RequestsTo(const std::string& path) const {
  const std::string prefix = "http request>>>>>>：";
  return static_cast<int>(std::count_if(logLines_.begin(), logLines_.end(), [&](const std::string& line) {
    return line.rfind(prefix, 0) == 0 && line.find(path + "?data=") != std::string::npos;
  }));
}

}  // namespace quiztest
