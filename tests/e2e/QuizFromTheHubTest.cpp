// The quiz as a player reaches it in the whole game: the hub's quiz button with its energy check,
// the energy dialog's top-up, the enter-quiz transition, a question, leaving, and the hub again.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/GameHarness.h"
#include "engine/scene/Node.h"
#include "host/desktop/DesktopAdService.h"
#include "core/widgets/ChoiceItem.h"
#include "modes/quiz/QuizController.h"
#include "modes/quiz/QuizPanelV_1_1_1.h"
#include "protocol/HttpManager.h"

using pellumo::HttpManager;
using pellumo::ModuleManager;
using pellumo::ModuleType;
using pellumo::QuizController;

namespace {

constexpr const char* kPlay = "Main/UICanvas/MainPanel/Body/QuizCard/PlayBtn";
constexpr const char* kQuiz = "Main/UICanvas/QuizPanelV_1_1_1";

class QuizFromTheHub : public e2e::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    std::filesystem::create_directories(dataDir_);
    // A viewer who watches the short ads through.
    std::ofstream(dataDir_ / "settings.json") << R"({"advertising": {
        "rewarded_simulator": {"init_seconds": 0.1, "load_seconds": 0.2, "video_seconds": 0.5, "auto_close_seconds": 0.7},
        "host_ads": {"load_seconds": 0.1, "countdown_seconds": 1, "auto_close_seconds": 0.2}}})";
    Launch();
    ASSERT_TRUE(WaitShown(ModuleType::MainPanel));
    driver_->RunSeconds(1.5f);
  }
  pellumo::QuizPanelV_1_1_1* Quiz() {
    return ModuleManager::Instance().Get<pellumo::QuizPanelV_1_1_1>(ModuleType::QuizPanelV_1_1_1);
  }
  void Tap(const std::string& path) {
    auto tapped = driver_->Tap(path);
    ASSERT_TRUE(tapped) << tapped.error().message;
  }
  bool WaitFor(const std::function<bool()>& done, double cap = 20) {
    // Ads play in real time: let it pass while one is on screen or loading.
    return driver_->RunUntil(done, cap);
  }
  pellumo::wire::Energy& Energy() { return HttpManager::Instance().ConfigData()->energy; }
  int Cost() { return HttpManager::Instance().AdBannerConfig()->play_one_use_energy; }
};

TEST_F(QuizFromTheHub, TheQuizButtonChecksEnergyAndTheTopUpStartsTheGame) {
  ASSERT_GT(Cost(), 0);
  // One energy short (as shown on this device): the energy dialog, no game.
  Energy().energy = Cost() - 1;
  Tap(kPlay);
  ASSERT_TRUE(Shown(ModuleType::EnergyAlertPanel));
  EXPECT_FALSE(QuizController::Instance().IsPlaying());
  driver_->RunSeconds(0.4f);
  Tap("Main/UICanvas/EnergyAlertPanel/baseUI/Content/Buttons/WatchBtn");
  // The ad's energy arrives, the dialog closes, the quiz button runs again and the game starts
  // after the enter-quiz transition.
  ASSERT_TRUE(WaitFor([] { return QuizController::Instance().IsPlaying(); })) << "the game after the top-up";
  EXPECT_FALSE(Shown(ModuleType::EnergyAlertPanel));
  ASSERT_TRUE(WaitFor([this] { return Quiz() && !Quiz()->IsHide() && Quiz()->gameStatus == pellumo::GameStatus::READY; }));

  // A right answer, claimed plainly.
  const int coins = HttpManager::Instance().ConfigData()->coin;
  const int answer = Quiz()->topic().answer;
  for (int i = 0; i < 4; ++i)
    if (Quiz()->choice(i)->value == answer) Tap(std::string(kQuiz) + "/Choices/Items/Choice" + std::to_string(i));
  ASSERT_TRUE(WaitFor([this] { return Shown(ModuleType::QuizResultPanelV_1_1_1); }));
  driver_->RunSeconds(0.3f);
  Tap("Main/UICanvas/QuizResultPanelV_1_1_1/baseUI/Content/WinGroup/NextBtn");
  ASSERT_TRUE(WaitFor([this] { return Quiz()->gameStatus == pellumo::GameStatus::READY && !Shown(ModuleType::QuizResultPanelV_1_1_1); }));
  EXPECT_GT(HttpManager::Instance().ConfigData()->coin, coins);

  // Leaving: the confirmation, the verdict on no choice, and the hub again with its card.
  driver_->RunSeconds(1.0f);
  Tap(std::string(kQuiz) + "/TopBar/CloseBtn");
  driver_->RunSeconds(0.4f);
  Tap("Main/UICanvas/AlertPanel/baseUI/Buttons/OkBtn");
  ASSERT_TRUE(WaitFor([this] { return Shown(ModuleType::QuizResultPanelV_1_1_1); }));
  driver_->RunSeconds(0.3f);
  Tap("Main/UICanvas/QuizResultPanelV_1_1_1/baseUI/Content/LoseGroup/ConfirmBtn");
  ASSERT_TRUE(WaitFor([] { return !QuizController::Instance().IsPlaying(); }));
  driver_->RunSeconds(0.5f);
  EXPECT_FALSE(Shown(ModuleType::QuizPanelV_1_1_1));
  EXPECT_TRUE(Shown(ModuleType::MainPanel));
  auto* ads = app_->engine().FindSystem<pellumo::DesktopAdService>();
  ASSERT_NE(ads, nullptr);
  EXPECT_TRUE(WaitFor([ads] { return ads->cardAd() == "PellumoGame_Homepage"; })) << "the home card returns";
  // Today's sign-in is pending on a new account: leaving the quiz brings it up.
  ASSERT_TRUE(WaitShown(ModuleType::SignPanel));
  driver_->RunSeconds(0.4f);
  Tap("Main/UICanvas/SignPanel/baseUI/CloseBtn");
  driver_->RunSeconds(0.4f);

  // Exactly the energy of a game starts one.
  Energy().energy = Cost();
  Tap(kPlay);
  EXPECT_FALSE(Shown(ModuleType::EnergyAlertPanel));
  EXPECT_TRUE(WaitFor([] { return QuizController::Instance().IsPlaying(); }));
}

}  // namespace
