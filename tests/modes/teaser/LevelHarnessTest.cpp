// The level harness: every teaser level that exists is opened on the real level screen, its
// template must load with its title from the level table, its recorded solution must reach a
// right judgement (the result dialog), and its recorded wrong try a wrong mark or the level's
// retry reset. Levels are found by their template files, so a new level is tested the moment it
// lands. The ladder check says which of the 100 levels are still missing; once the build is
// configured with PELLUMO_TEASER_LADDER_COMPLETE=ON a missing level fails it by name.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/bus/EventDispatcher.h"
#include "core/panels/ModuleManager.h"
#include "core/state/ConfigManager.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/testing/RecordedSteps.h"
#include "modes/teaser/BaseTeaserTopic.h"
#include "modes/teaser/TeaserController.h"
#include "modes/teaser/TeaserLevelFiles.h"
#include "modes/teaser/TeaserPanel.h"
#include "modes/teaser/blocks/TeaserRetryReset.h"
#include "tests/support/CoreFixture.h"

#ifndef PELLUMO_TEASER_LADDER_COMPLETE
// Without a value from the build the macro is 0, so the plain `if` in the ladder test still
// compiles and takes its printing branch.
#define PELLUMO_TEASER_LADDER_COMPLETE 0
#endif

namespace teasertest {
namespace {

namespace fs = std::filesystem;
using pellumo::ModuleManager;
using pellumo::ModuleType;

// Paths start from the source tree, so the checks see the files as they lie there, whatever
// directory the test is run from.
const fs::path kSource = PELLUMO_SOURCE_DIR;
constexpr int kLadder = pellumo::TeaserController::kLastLevel;

// The levels of a folder whose file names match `pattern` (its group 1 is the level number).
std::set<int> LevelsIn(const fs::path& folder, const std::string& pattern) {
  // A set keeps the numbers in numeric order, 2 before 10, whatever order the directory lists its
  // files in.
  std::set<int> levels;
  const std::regex name(pattern);
  // A folder that does not exist counts as holding no levels; the directory iterator would throw
  // on it.
  if (!fs::exists(folder)) return levels;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::smatch m;
    // The name needs a variable of its own: the match results point into this string and are read
    // after the match.
    const std::string file = entry.path().filename().string();
    if (std::regex_match(file, m, name)) levels.insert(std::stoi(m[1]));
  }
  return levels;
}

// The whole file name has to match, so TeaserLevel_7.play.json is not taken for a template: after
// the digits only ".json" may follow.
std::set<int> Templates() { return LevelsIn(kSource / "resources/templates/Teaser", R"(TeaserLevel_(\d+)\.json)"); }
std::set<int> Plays() { return LevelsIn(kSource / "resources/templates/Teaser", R"(TeaserLevel_(\d+)\.play\.json)"); }
std::set<int> Records() { return LevelsIn(kSource / "resources/levels", R"(level_(\d+)\.json)"); }
std::set<int> Scripts() { return LevelsIn(kSource / "modes/teaser/levels", R"(TeaserLevel_(\d+)\.cpp)"); }

// One instance runs per level number. It counts the wrong-choice events of the level on screen and
// offers helpers that look the level up again on every call, because Open replaces the level and a
// kept pointer would go stale.
class LevelHarness : public coretest::CoreFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    layers_ = pellumo::GameApp::Layers::kAll;
    CoreFixture::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be checked here before going on.
    if (HasFatalFailure()) return;
    pellumo::GlobalDispatcher::Instance().AddEventListener(
        pellumo::EventType::TEASER_CHOOSE_WRONG, pellumo::EventListener::Keyed(this, [this](const pellumo::BaseEvent&) { ++wrongs_; }));
  }
  void TearDown() override {
    // The callback captures this fixture while the dispatcher is a shared instance, so it is taken
    // off under the same key before the fixture goes away.
    pellumo::GlobalDispatcher::Instance().RemoveEventListener(
        pellumo::EventType::TEASER_CHOOSE_WRONG, pellumo::EventListener::Keyed(this, [](const pellumo::BaseEvent&) {}));
    CoreFixture::TearDown();
  }

  pellumo::TeaserPanel* Screen() { return ModuleManager::Instance().Get<pellumo::TeaserPanel>(ModuleType::TeaserPanel); }
  engine::Node* LevelObject() { return Screen() ? Screen()->teaserGO() : nullptr; }
  pellumo::BaseTeaserTopic* Topic() {
    engine::Node* level = LevelObject();
    return level ? level->GetComponent<pellumo::BaseTeaserTopic>() : nullptr;
  }
  // Dereferences the level object, so it may be called only after Open has loaded a level.
  std::string LevelPath() { return "Main/UICanvas/TeaserPanel/levelPanel/" + LevelObject()->name(); }
  // A level without the reset block gives 0, the same as one whose block has not been used yet.
  int ResetTries() {
    auto* reset = LevelObject() ? LevelObject()->GetComponent<pellumo::TeaserRetryReset>() : nullptr;
    return reset ? reset->tries() : 0;
  }
  // Opens `level` afresh on the level screen.
  void Open(int level) {
    // The dialog left by a solved level has to be closed first; otherwise the later check that no
    // dialog is showing would see the old one.
    if (ModuleManager::Instance().ModuleIsShow(ModuleType::TeaserResultPanel)) {
      ModuleManager::Instance().Hide(ModuleType::TeaserResultPanel);
      RunSeconds(0.5f);  // its closing animation
    }
    pellumo::TeaserController::Instance().ChooseLevel(level);
    RunFrames(2);
    ASSERT_NE(LevelObject(), nullptr) << "TeaserLevel_" << level << " did not load (the log says why)";
  }
  // Plays the steps stored under `which`, "solution" or "wrong". An empty list is a failure, since
  // playing nothing would pass as a wrong try that simply did not solve the level.
  void Play(const nlohmann::json& plays, const char* which, int level) {
    auto steps = engine::RecordedSteps::Parse(plays[which], "TeaserLevel_" + std::to_string(level) + ".play.json " + which);
    ASSERT_TRUE(steps) << steps.error().message;
    ASSERT_FALSE(steps.value().steps().empty()) << which << " has no steps";
    auto played = steps.value().Play(client_.driver(), LevelPath());
    ASSERT_TRUE(played) << played.error().message;
  }
  // Runs up to `seconds` of game time until `done`.
  bool Within(float seconds, const std::function<bool()>& done) {
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame and one met by the final frame still counts. Each pass is reckoned as a
    // sixtieth of a second.
    for (float t = 0; t <= seconds; t += 1.0f / 60) {
      if (done()) return true;
      RunFrames(1);
    }
    return done();
  }
  int wrongs_ = 0;
};

TEST_P(LevelHarness, ReplaysItsSolutionToARightJudgementAndItsWrongTryToAWrongOne) {
  const int level = GetParam();
  const pellumo::LevelConfig* record = pellumo::ConfigManager::Instance().GetLevelConfig(level);
  // The number inside the record is compared too, so a record belonging to another level does not
  // pass for this one.
  ASSERT_TRUE(record && record->level == level) << "level " << level << " has no record in resources/levels";
  auto plays = pellumo::TeaserLevelFiles::Plays(level);
  ASSERT_TRUE(plays) << plays.error().message;

  Open(level);
  ASSERT_NE(Topic(), nullptr) << "the template's root carries no BaseTeaserTopic or level script";
  ASSERT_NE(Topic()->teaserTitle, nullptr) << "the template has no TeaserTitle";
  EXPECT_EQ(Topic()->teaserTitle->text(), record->title);
  EXPECT_EQ(LevelObject()->name(), "TeaserLevel_" + std::to_string(level));

  Play(plays.value(), "solution", level);
  EXPECT_TRUE(Within(15, [this] { return ModuleManager::Instance().ModuleIsShow(ModuleType::TeaserResultPanel); }))
      << "the solution did not reach the result dialog";
  // The counter starts at 0 with each test's own fixture, so this covers everything since the
  // level was opened.
  EXPECT_EQ(wrongs_, 0) << "the solution made a wrong try on its way";

  // Opened afresh, so that nothing the solution did is left when the wrong try begins.
  Open(level);
  const int wrongsBefore = wrongs_;
  Play(plays.value(), "wrong", level);
  // Two outcomes count: the wrong-choice event, or a try counted by the reset block, which can
  // reset the level without sending that event.
  EXPECT_TRUE(Within(3, [&] { return wrongs_ > wrongsBefore || ResetTries() > 0; }))
      << "the wrong try gave neither a wrong mark nor the level's reset";
  EXPECT_FALSE(Topic()->solved()) << "the wrong try solved the level";
  // Leaves time for a result dialog that would come late.
  RunSeconds(1.2f);
  EXPECT_FALSE(ModuleManager::Instance().ModuleIsShow(ModuleType::TeaserResultPanel));
}

std::vector<int> ExistingLevels() {
  const auto levels = Templates();
  return {levels.begin(), levels.end()};
}

// The suffix makes a failure name its level: level 7 runs as Level_7 rather than under its index
// in the list.
INSTANTIATE_TEST_SUITE_P(Ladder, LevelHarness, ::testing::ValuesIn(ExistingLevels()),
                         [](const ::testing::TestParamInfo<int>& param) { return "Level_" + std::to_string(param.param); });

// Gives "3, 7, 12" for {3, 7, 12} and an empty string for an empty list.
std::string Join(const std::vector<int>& levels) {
  std::ostringstream out;
  for (std::size_t i = 0; i < levels.size(); ++i) out << (i ? ", " : "") << levels[i];
  return out.str();
}

TEST(LevelLadder, EveryLevelThatExistsHasAllItsFiles) {
  const auto templates = Templates(), plays = Plays(), records = Records(), scripts = Scripts();
  std::vector<int> noPlay, noTemplate, noRecord, missing;
  for (int level : templates)
    if (!plays.count(level)) noPlay.push_back(level);
  // The check on scripts goes one way: a script needs a template, but a template without a script
  // is fine. A level that has both a play and a script but no template is listed twice.
  for (const auto* files : {&plays, &scripts})
    for (int level : *files)
      if (!templates.count(level)) noTemplate.push_back(level);
  for (int level : templates)
    if (!records.count(level)) noRecord.push_back(level);
  EXPECT_TRUE(noPlay.empty()) << "levels without their recorded plays (TeaserLevel_<N>.play.json): " << Join(noPlay);
  EXPECT_TRUE(noTemplate.empty()) << "plays or scripts without a level template: " << Join(noTemplate);
  EXPECT_TRUE(noRecord.empty()) << "levels without a level table record: " << Join(noRecord);
  // Walks the whole ladder, not just the levels found, so a level with no files at all is noticed.
  // Scripts are optional and do not count here.
  for (int level = 1; level <= kLadder; ++level)
    if (!templates.count(level) || !plays.count(level) || !records.count(level)) missing.push_back(level);
  if (PELLUMO_TEASER_LADDER_COMPLETE) {
    EXPECT_TRUE(missing.empty()) << "levels of the ladder still missing: " << Join(missing);
  } else if (!missing.empty()) {
    std::printf("teaser ladder: %zu of %d levels still to come (%s)\n", missing.size(), kLadder, Join(missing).c_str());
  }
}

}  // namespace
}  // namespace teasertest
