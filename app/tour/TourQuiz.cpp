// The tour through a quiz game: a question before and after a pick, a picture question, the
// results of a right and a wrong answer, the revive dialog, and the top-up dialogs.
#include <string>

#include "app/tour/TourSteps.h"
#include "core/panels/ModuleManager.h"
#include "engine/testing/TestDriver.h"
#include "core/widgets/ChoiceItem.h"
#include "hub/MainPanel.h"
#include "modes/quiz/EnergyAlertData.h"
#include "modes/quiz/GameStatus.h"
#include "modes/quiz/QuizPanelV_1_1_1.h"
#include "protocol/HttpManager.h"

namespace pellumo::tour {

namespace {

constexpr const char* kQuiz = "Main/UICanvas/QuizPanelV_1_1_1";
constexpr const char* kResult = "Main/UICanvas/QuizResultPanelV_1_1_1";

QuizPanelV_1_1_1* Quiz() { return ModuleManager::Instance().Get<QuizPanelV_1_1_1>(ModuleType::QuizPanelV_1_1_1); }

bool Ready() {
  auto* q = Quiz();
  return q && !q->IsHide() && q->gameStatus == GameStatus::READY;
}

std::string ChoiceShowing(int value) {
  for (int i = 0; i < 4; ++i)
    if (Quiz()->choice(i)->value == value) return std::string(kQuiz) + "/Choices/Items/Choice" + std::to_string(i);
  return "";
}

int WrongValue() {
  for (const auto& c : Quiz()->topic().list)
    if (c.value != Quiz()->topic().answer) return c.value;
  return -1;
}

// Answers right and claims plainly until the question on screen is a picture question (shot)
// and the right answers have made the first gift box ready, which the slot step opens next.
engine::Status ReachPictureQuestion(Tour& t) {
  const auto* ad = HttpManager::Instance().AdBannerConfig();
  const int firstBox = ad && !ad->giftConfig.empty() ? ad->giftConfig[0] : 0;
  bool pictureShot = false;
  for (int i = 0; i < 16; ++i) {
    if (!pictureShot && Quiz()->topic().question_type != 1) {
      if (auto s = t.Shot("QuizPanelV_1_1_1", "QuizPanelV_1_1_1-picture"); !s) return s;
      pictureShot = true;
    }
    const auto* config = HttpManager::Instance().ConfigData();
    if (pictureShot && config && config->gift_progress >= firstBox) break;
    if (auto s = t.driver().Tap(ChoiceShowing(Quiz()->topic().answer)); !s) return s;
    if (!t.WaitFor([] { return Shown(ModuleType::QuizResultPanelV_1_1_1); })) return engine::Error{"no verdict"};
    t.Run(0.5f);
    if (auto s = t.driver().Tap(std::string(kResult) + "/baseUI/Content/WinGroup/NextBtn"); !s) return s;
    if (!t.WaitFor(Ready)) return engine::Error{"the next question did not come"};
  }
  return engine::Status::Ok();
}

}  // namespace

// Taps the hub's quiz button; a player short of energy gets it from the energy dialog's video,
// which presses the quiz button again. Returns once the enter-quiz transition runs.
engine::Status PressQuiz(Tour& t) {
  auto* hub = ModuleManager::Instance().Get<MainPanel>(ModuleType::MainPanel);
  if (!hub) return engine::Error{"no hub"};
  if (auto s = t.driver().Tap("Main/UICanvas/MainPanel/Body/QuizCard"); !s) return s;
  if (hub->status == 1) return engine::Status::Ok();
  if (!Shown(ModuleType::EnergyAlertPanel)) return engine::Error{"the quiz button did nothing"};
  const auto* ad = HttpManager::Instance().AdBannerConfig();
  if (!ad || ad->ad_energy_reward.reward_count <= 0)
    return engine::Error{"too little energy for a game, and no energy video left today"};
  t.Run(0.4f);
  if (auto s = t.driver().Tap("Main/UICanvas/EnergyAlertPanel/baseUI/Content/Buttons/WatchBtn"); !s) return s;
  if (!t.WaitFor([hub] { return hub->status == 1; }, 30))
    return engine::Error{"the energy video did not start a game"};
  return engine::Status::Ok();
}

engine::Status QuizSteps(Tour& t) {
  if (!HttpManager::Instance().ConfigData() || !HttpManager::Instance().AdBannerConfig())
    return engine::Error{"the server chain did not finish"};
  if (auto s = PressQuiz(t); !s) return s;
  t.Run(0.9f);
  if (auto s = t.Shot("MainPanel-enter-quiz"); !s) return s;
  if (!t.WaitFor(Ready)) return engine::Error{"the first question did not become playable"};
  if (auto s = t.Shot("QuizPanelV_1_1_1"); !s) return s;

  if (auto s = t.driver().Tap(ChoiceShowing(Quiz()->topic().answer)); !s) return s;
  t.Run(0.4f);
  if (auto s = t.Shot("QuizPanelV_1_1_1", "QuizPanelV_1_1_1-picked"); !s) return s;
  if (!t.WaitFor([] { return Shown(ModuleType::QuizResultPanelV_1_1_1); })) return engine::Error{"no verdict"};
  t.Run(0.5f);
  if (auto s = t.Shot("QuizResultPanelV_1_1_1", "QuizResultPanelV_1_1_1-right"); !s) return s;
  if (auto s = t.driver().Tap(std::string(kResult) + "/baseUI/Content/WinGroup/NextBtn"); !s) return s;
  if (!t.WaitFor(Ready)) return engine::Error{"the second question did not come"};

  if (auto s = ReachPictureQuestion(t); !s) return s;

  // A wrong pick: the revive dialog, then (declined) the result of a wrong answer.
  if (auto s = t.driver().Tap(ChoiceShowing(WrongValue())); !s) return s;
  if (!t.WaitFor([] { return Shown(ModuleType::RebornPanel); })) return engine::Error{"no revive dialog"};
  t.Run(0.5f);
  if (auto s = t.Shot("RebornPanel"); !s) return s;
  if (!t.WaitFor([] { return Shown(ModuleType::QuizResultPanelV_1_1_1); }, 30))
    return engine::Error{"no verdict after the revive dialog"};
  t.Run(0.5f);
  if (auto s = t.Shot("QuizResultPanelV_1_1_1", "QuizResultPanelV_1_1_1-wrong"); !s) return s;
  if (auto s = t.driver().Tap(std::string(kResult) + "/baseUI/Content/LoseGroup/ConfirmBtn"); !s) return s;
  if (!t.WaitFor([] { return !Shown(ModuleType::QuizPanelV_1_1_1); })) return engine::Error{"the game did not end"};
  t.Run(1.0f);
  return engine::Status::Ok();
}

engine::Status TopUpSteps(Tour& t) {
  struct Dialog {
    ModuleType type;
    std::any data;
  } dialogs[] = {{ModuleType::EnergyAlertPanel, EnergyAlertData{}},
                 {ModuleType::LanternAlertPanel, {}},
                 {ModuleType::LanternHelpPanel, {}}};
  for (auto& d : dialogs) {
    ModuleManager::Instance().Show(d.type, d.data);
    t.Run(0.4f);
    if (!Shown(d.type)) return engine::Error{std::string(ToString(d.type)) + " did not show"};
    if (auto s = t.Shot(std::string(ToString(d.type))); !s) return s;
    ModuleManager::Instance().Hide(d.type);
    t.Run(0.3f);
  }
  return engine::Status::Ok();
}

}  // namespace pellumo::tour
