// The tour through a battle: the start screen with its rules, stakes and leaderboard, a free
// match against a robot (the search, the versus screen, questions before and after answering,
// the double-score badge landing), leaving it (the confirmation and the lost result), and the
// result of a won battle with its rank animation.
#include <string>

#include "app/tour/TourSteps.h"
#include "core/widgets/ChoiceItem.h"
#include "engine/runtime/Engine.h"
#include "engine/testing/TestDriver.h"
#include "host/desktop/DesktopAdService.h"
#include "modes/battle/BattleController.h"
#include "modes/battle/BattlePanel.h"
#include "modes/battle/BattleResultPanel.h"
#include "modes/battle/DanComponent.h"
#include "protocol/HttpManager.h"

namespace pellumo::tour {

namespace {

constexpr const char* kStart = "Main/UICanvas/BattleStartPanel";
constexpr const char* kBattle = "Main/UICanvas/BattlePanel";

BattlePanel* Battle() { return ModuleManager::Instance().Get<BattlePanel>(ModuleType::BattlePanel); }

// The end-of-battle interstitial (or any full-screen advertisement) has closed.
bool NoFullScreenAd() {
  auto* ads = engine::Engine::Get().FindSystem<DesktopAdService>();
  return !ads || ads->fullScreenAd().empty();
}

bool Answering() {
  BattlePanel* b = Battle();
  return b && !b->IsHide() && b->allowQuiz;
}

int QuestionIndex() { return BattleController::Instance().topicInfo.current_topic_index; }

std::string ChoicePath(int value) {
  for (int i = 0; i < 4; ++i)
    if (Battle()->choice(i)->value == value) return std::string(kBattle) + "/Choices/Items/Choice" + std::to_string(i);
  return "";
}

engine::Status OpenAndClose(Tour& t, const std::string& button, ModuleType type, const std::string& close) {
  if (auto s = t.driver().Tap(button); !s) return s;
  if (!t.WaitFor([type] { return Shown(type); })) return engine::Error{std::string(ToString(type)) + " did not open"};
  t.Run(0.5f);
  if (auto s = t.Shot(std::string(ToString(type))); !s) return s;
  if (auto s = t.driver().Tap(close); !s) return s;
  t.Run(0.4f);
  return engine::Status::Ok();
}

}  // namespace

engine::Status BattleSteps(Tour& t) {
  if (auto s = t.driver().Tap("Main/UICanvas/MainPanel/Body/BattleCard"); !s) return s;
  if (!t.WaitFor([] { return Shown(ModuleType::BattleStartPanel); })) return engine::Error{"the battle start screen did not open"};
  t.Run(0.6f);
  if (auto s = t.Shot("BattleStartPanel"); !s) return s;
  if (auto s = OpenAndClose(t, std::string(kStart) + "/Header/HelpBtn", ModuleType::PkHelpPanel,
                            "Main/UICanvas/PkHelpPanel/baseUI/CloseBtn");
      !s)
    return s;
  if (auto s = OpenAndClose(t, std::string(kStart) + "/GoldCard", ModuleType::BattleChooseGoldScenePanel,
                            "Main/UICanvas/BattleChooseGoldScenePanel/baseUI/CloseBtn");
      !s)
    return s;
  if (auto s = OpenAndClose(t, std::string(kStart) + "/RankCard/RankBtn", ModuleType::RankPanel,
                            "Main/UICanvas/RankPanel/Header/CloseBtn");
      !s)
    return s;

  // A free match: the video, the search, a robot.
  if (auto s = t.driver().Tap(std::string(kStart) + "/FreeCard"); !s) return s;
  if (!t.WaitFor([] { return Shown(ModuleType::BattleMatchPanel); }, 30)) return engine::Error{"no match screen"};
  t.Run(0.6f);
  if (auto s = t.Shot("BattleMatchPanel"); !s) return s;
  if (!t.WaitFor([] { return Shown(ModuleType::BattleReadyPanel); }, 30)) return engine::Error{"no opponent was found"};
  t.Run(1.6f);
  if (auto s = t.Shot("BattleReadyPanel"); !s) return s;

  // Questions: open, then answered (the right answer) with both marks; the double-score badge.
  if (!t.WaitFor(Answering, 30)) return engine::Error{"the first question did not open"};
  if (auto s = t.Shot("BattlePanel"); !s) return s;
  const int answer = BattleController::Instance().GetTopicAnswer();
  if (auto s = t.driver().Tap(ChoicePath(answer)); !s) return s;
  if (!t.WaitFor([] { return Battle()->showResult; }, 30)) return engine::Error{"the first question did not close"};
  t.Run(0.3f);
  if (auto s = t.Shot("BattlePanel", "BattlePanel-answered"); !s) return s;
  const auto* config = HttpManager::Instance().AdBannerConfig();
  const int doubleFrom = config ? config->battle_double_score_min : 0;
  while (QuestionIndex() < doubleFrom) {
    const int index = QuestionIndex();
    if (!t.WaitFor([index] { return QuestionIndex() > index; }, 30)) return engine::Error{"the next question did not come"};
    if (QuestionIndex() == doubleFrom) {
      t.Run(0.85f);  // the badge at its biggest, landing
      if (auto s = t.Shot("BattlePanel", "BattlePanel-double"); !s) return s;
    }
    if (!t.WaitFor(Answering, 30)) return engine::Error{"a question did not open"};
    if (QuestionIndex() < doubleFrom) {
      if (auto s = t.driver().Tap(ChoicePath(BattleController::Instance().GetTopicAnswer())); !s) return s;
      if (!t.WaitFor([] { return Battle()->showResult; }, 30)) return engine::Error{"a question did not close"};
    }
  }

  // Leaving while answering: the confirmation, then the lost result.
  if (auto s = t.driver().Tap(std::string(kBattle) + "/TopBar/CloseBtn"); !s) return s;
  t.Run(0.3f);
  if (auto s = t.Shot("BattleExitConfirmPanel"); !s) return s;
  if (auto s = t.driver().Tap("Main/UICanvas/BattleExitConfirmPanel/Card/Buttons/ConfirmBtn"); !s) return s;
  if (!t.WaitFor([] { return Shown(ModuleType::BattleResultPanel); }, 30)) return engine::Error{"no result after leaving"};
  auto* result = ModuleManager::Instance().Get<BattleResultPanel>(ModuleType::BattleResultPanel);
  if (!t.WaitFor([result] { return !result->dan()->animating(); }, 10)) return engine::Error{"the rank stayed animating"};
  t.Run(0.8f);  // the result's advertisement card has slid into its slot
  if (auto s = t.Shot("BattleResultPanel", "BattleResultPanel-lose"); !s) return s;
  if (auto s = t.driver().Tap("Main/UICanvas/BattleResultPanel/PlayAgainBtn"); !s) return s;
  if (!t.WaitFor([] { return Shown(ModuleType::BattleStartPanel); }, 20)) return engine::Error{"not back at the start screen"};
  t.Run(0.5f);
  if (!t.WaitFor(NoFullScreenAd, 20)) return engine::Error{"the end-of-battle interstitial stayed"};
  t.Run(0.5f);

  // A won battle, as its result arrives: a star drops into the badge.
  wire::ConfigData* player = HttpManager::Instance().ConfigData();
  const wire::Dan before = player ? player->dan : wire::Dan{1, 1};
  wire::BalanceInfo win;
  win.is_win = 1;
  win.scores = 540;
  win.add_coin = 50;
  win.win_repeat = 3;
  win.dan = {before.dan, before.star + 1};
  win.prop = player ? player->prop : 0;
  ModuleManager::Instance().Show(ModuleType::BattleResultPanel, win);
  t.Run(0.03f);  // the new star still large and pale, on its way into its slot
  if (auto s = t.Shot("BattleResultPanel", "BattleResultPanel-win-star"); !s) return s;
  if (!t.WaitFor([result] { return !result->dan()->animating(); }, 10)) return engine::Error{"the rank stayed animating"};
  t.Run(0.4f);
  if (auto s = t.Shot("BattleResultPanel", "BattleResultPanel-win"); !s) return s;
  ModuleManager::Instance().Hide(ModuleType::BattleResultPanel);
  ModuleManager::Instance().Hide(ModuleType::BattleStartPanel);
  if (player) player->dan = before;  // the server's rank, which the shown result did not change
  t.Run(0.5f);
  return engine::Status::Ok();
}

}  // namespace pellumo::tour
