// The tour through the teaser puzzles: the level list from the hub's puzzle button, the level
// screen, every level that exists (one picture each, "TeaserLevel_<N>"), a wrong try with the
// pointing finger, the skip dialog, a level solved by its recorded solution with the result
// dialog, the reward paid, and the gift dialog.
#include <string>

#include "app/tour/TourSteps.h"
#include "core/panels/ModuleManager.h"
#include "engine/scene/Node.h"
#include "engine/testing/RecordedSteps.h"
#include "engine/testing/TestDriver.h"
#include "modes/teaser/TeaserController.h"
#include "modes/teaser/TeaserLevelFiles.h"
#include "modes/teaser/TeaserPanel.h"

namespace pellumo::tour {

namespace {

constexpr const char* kPanel = "Main/UICanvas/TeaserPanel";

TeaserPanel* Screen() { return ModuleManager::Instance().Get<TeaserPanel>(ModuleType::TeaserPanel); }

// The level object's path as the driver takes it (below the scene root).
std::string LevelPath() {
  const TeaserPanel* screen = Screen();
  const engine::Node* level = screen ? screen->teaserGO() : nullptr;
  return level ? std::string(kPanel) + "/levelPanel/" + level->name() : std::string();
}

engine::Status Play(Tour& t, int level, const char* which) {
  auto plays = TeaserLevelFiles::Plays(level);
  if (!plays) return plays.error();
  auto steps = engine::RecordedSteps::Parse(plays.value()[which], "level " + std::to_string(level) + " " + which);
  if (!steps) return steps.error();
  return steps.value().Play(t.driver(), LevelPath());
}

// A returning player may meet an alert the tour did not ask for (left by an earlier step, or the
// server saying a level was paid before): closed as a player would.
engine::Status CloseAlert(Tour& t) {
  if (!Shown(ModuleType::AlertPanel)) return engine::Status::Ok();
  t.Run(0.4f);
  if (auto s = t.driver().Tap("Main/UICanvas/AlertPanel/baseUI/CloseBtn"); !s) return s;
  t.Run(0.4f);
  return engine::Status::Ok();
}

engine::Status OpenLevel(Tour& t, int level) {
  TeaserController::Instance().ChooseLevel(level);
  if (!t.WaitFor([level] { return Screen() && Screen()->shownLevel() == level && Screen()->teaserGO(); }, 5))
    return engine::Error{"level " + std::to_string(level) + " did not open"};
  t.Run(0.5f);
  return engine::Status::Ok();
}

}  // namespace

engine::Status TeaserSteps(Tour& t) {
  if (auto s = CloseAlert(t); !s) return s;
  if (auto s = t.driver().Tap("Main/UICanvas/MainPanel/Body/TeaserCard"); !s) return s;
  if (!t.WaitFor([] { return Shown(ModuleType::TeaserChooseLevelPanel); })) return engine::Error{"the level list did not open"};
  t.Run(0.5f);
  if (auto s = t.Shot("TeaserChooseLevelPanel"); !s) return s;

  // The first tile (list items are named by their index) opens the first level.
  if (auto s = t.driver().Tap("Main/UICanvas/TeaserChooseLevelPanel/levelGroup/Scroll View/Viewport/Content/0");
      !s)
    return s;
  if (!t.WaitFor([] { return Shown(ModuleType::TeaserPanel) && Screen()->teaserGO(); })) return engine::Error{"no level screen"};
  t.Run(0.5f);
  if (auto s = t.Shot("TeaserPanel"); !s) return s;

  for (int level : TeaserLevelFiles::Existing()) {
    if (auto s = OpenLevel(t, level); !s) return s;
    const std::string name = "TeaserLevel_" + std::to_string(level);
    if (auto s = t.Shot(name, name); !s) return s;
  }

  // A wrong try on the first level: the wrong mark and the finger pointing at the tip.
  if (auto s = OpenLevel(t, 1); !s) return s;
  if (auto s = Play(t, 1, "wrong"); !s) return s;
  t.Run(0.4f);
  if (auto s = t.Shot("TeaserPanel", "TeaserPanel-wrong"); !s) return s;

  if (auto s = t.driver().Tap(std::string(kPanel) + "/buttonGroup/passBtn"); !s) return s;
  t.Run(0.5f);
  if (!Shown(ModuleType::TeaserPassPanel)) return engine::Error{"the skip dialog did not open"};
  if (auto s = t.Shot("TeaserPassPanel"); !s) return s;
  if (auto s = t.driver().Tap("Main/UICanvas/TeaserPassPanel/baseUI/closeBtn"); !s) return s;
  t.Run(0.4f);

  // Solved by its recorded solution: the right mark, then the result dialog a second later.
  if (auto s = Play(t, 1, "solution"); !s) return s;
  t.Run(0.3f);
  if (auto s = t.Shot("TeaserPanel", "TeaserPanel-right"); !s) return s;
  if (!t.WaitFor([] { return Shown(ModuleType::TeaserResultPanel); }, 5)) return engine::Error{"no result dialog"};
  t.Run(0.5f);
  if (auto s = t.Shot("TeaserResultPanel"); !s) return s;
  if (auto s = t.driver().Tap("Main/UICanvas/TeaserResultPanel/baseUI/nextBtn"); !s) return s;
  // A fresh player is paid; one who solved it before hears so in an alert, and moves on when it closes.
  if (!t.WaitFor([] { return Shown(ModuleType::AlertPanel) || Screen()->shownLevel() == 2; }))
    return engine::Error{"the reward's answer did not come"};
  if (auto s = CloseAlert(t); !s) return s;
  if (!t.WaitFor([] { return !Shown(ModuleType::TeaserResultPanel) && Screen()->shownLevel() == 2; }))
    return engine::Error{"the next level did not open"};
  t.Run(0.6f);
  if (auto s = t.Shot("TeaserPanel", "TeaserPanel-paid"); !s) return s;
  t.Run(1.5f);

  ModuleManager::Instance().Show(ModuleType::TeaserGiftPanel);
  t.Run(0.5f);
  if (auto s = t.Shot("TeaserGiftPanel"); !s) return s;
  t.Run(3);  // the skip button's wait is over
  if (auto s = t.Shot("TeaserGiftPanel", "TeaserGiftPanel-skip"); !s) return s;
  if (auto s = t.driver().Tap("Main/UICanvas/TeaserGiftPanel/skipBtn"); !s) return s;
  t.Run(0.3f);

  // Back to the hub.
  if (auto s = t.driver().Tap(std::string(kPanel) + "/topMenuGroup/closeBtn"); !s) return s;
  t.Run(0.4f);
  if (!Shown(ModuleType::TeaserChooseLevelPanel)) return engine::Error{"closing the level screen did not open the list"};
  if (auto s = t.driver().Tap("Main/UICanvas/TeaserChooseLevelPanel/closeBtn"); !s) return s;
  t.Run(0.4f);
  return engine::Status::Ok();
}

}  // namespace pellumo::tour
