#pragma once
// A level on the real level screen for the tests of one level's own rules: open it afresh, play
// steps written like its recorded plays (engine/testing/RecordedSteps.h), press and release by
// hand, and read what happened (wrong marks, retry resets, the right judgement).

#include <gtest/gtest.h>

#include <string>

#include "core/bus/EventDispatcher.h"
#include "core/panels/ModuleManager.h"
#include "engine/scene/Node.h"
#include "engine/testing/RecordedSteps.h"
#include "modes/teaser/BaseTeaserTopic.h"
#include "modes/teaser/TeaserController.h"
#include "modes/teaser/TeaserPanel.h"
#include "modes/teaser/blocks/TeaserRetryReset.h"
#include "tests/support/CoreFixture.h"

namespace teasertest {

class TeaserLevelPlay : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    layers_ = pellumo::GameApp::Layers::kAll;
    CoreFixture::SetUp();
    if (HasFatalFailure()) return;
    pellumo::GlobalDispatcher::Instance().AddEventListener(
        pellumo::EventType::TEASER_CHOOSE_WRONG, pellumo::EventListener::Keyed(this, [this](const pellumo::BaseEvent&) { ++wrongs; }));
  }
  void TearDown() override {
    pellumo::GlobalDispatcher::Instance().RemoveEventListener(
        pellumo::EventType::TEASER_CHOOSE_WRONG, pellumo::EventListener::Keyed(this, [](const pellumo::BaseEvent&) {}));
    CoreFixture::TearDown();
  }

  engine::Node* Level() {
    auto* screen = pellumo::ModuleManager::Instance().Get<pellumo::TeaserPanel>(pellumo::ModuleType::TeaserPanel);
    return screen ? screen->teaserGO() : nullptr;
  }
  pellumo::BaseTeaserTopic* Topic() { return Level() ? Level()->GetComponent<pellumo::BaseTeaserTopic>() : nullptr; }
  template <typename T>
  T* Script() { return Level() ? Level()->GetComponent<T>() : nullptr; }
  engine::Node* Find(const std::string& path) { return Level() ? Level()->Find(path) : nullptr; }
  std::string PathOf(const std::string& path) { return "Main/UICanvas/TeaserPanel/levelPanel/" + Level()->name() + "/" + path; }
  bool Solved() { return Topic() && Topic()->solved(); }
  int ResetTries() {
    auto* reset = Level() ? Level()->GetComponent<pellumo::TeaserRetryReset>() : nullptr;
    return reset ? reset->tries() : 0;
  }

  // Opens `level` afresh (closing a result dialog left by the case before) and counts anew.
  void Open(int level) {
    if (pellumo::ModuleManager::Instance().ModuleIsShow(pellumo::ModuleType::TeaserResultPanel)) {
      pellumo::ModuleManager::Instance().Hide(pellumo::ModuleType::TeaserResultPanel);
      RunSeconds(0.5f);
    }
    pellumo::TeaserController::Instance().ChooseLevel(level);
    RunFrames(2);
    ASSERT_NE(Level(), nullptr) << "TeaserLevel_" << level << " did not load";
    wrongs = 0;
  }
  // Plays steps given as JSON text, paths below the level's root.
  void Play(const std::string& steps) {
    auto parsed = engine::RecordedSteps::Parse(nlohmann::json::parse(steps), "steps");
    ASSERT_TRUE(parsed) << parsed.error().message;
    auto played = parsed.value().Play(client_.driver(), "Main/UICanvas/TeaserPanel/levelPanel/" + Level()->name());
    ASSERT_TRUE(played) << played.error().message;
  }
  void Press(const std::string& path) { ASSERT_TRUE(client_.driver().Press(PathOf(path))); }
  void Release() { ASSERT_TRUE(client_.driver().Release()); }

  int wrongs = 0;
};

}  // namespace teasertest
