// One level of the ladder opened on the real level screen, from its real template, with its
// wrong judgements counted: for the tests of a level's own edge cases.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/bus/EventDispatcher.h"
#include "core/panels/ModuleManager.h"
#include "engine/scene/Node.h"
#include "modes/teaser/BaseTeaserTopic.h"
#include "modes/teaser/TeaserController.h"
#include "modes/teaser/TeaserPanel.h"
#include "tests/support/CoreFixture.h"

namespace teasertest {

class TeaserLevelScreenFixture : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    layers_ = pellumo::GameApp::Layers::kAll;
    CoreFixture::SetUp();
    if (HasFatalFailure()) return;
    pellumo::GlobalDispatcher::Instance().AddEventListener(
        pellumo::EventType::TEASER_CHOOSE_WRONG, pellumo::EventListener::Keyed(this, [this](const pellumo::BaseEvent&) { ++wrongs_; }));
  }
  void TearDown() override {
    pellumo::GlobalDispatcher::Instance().RemoveEventListener(
        pellumo::EventType::TEASER_CHOOSE_WRONG, pellumo::EventListener::Keyed(this, [](const pellumo::BaseEvent&) {}));
    CoreFixture::TearDown();
  }
  // Opens `level`; fails the test when its template does not load.
  void Open(int level) {
    pellumo::TeaserController::Instance().ChooseLevel(level);
    RunFrames(2);
    auto* screen = pellumo::ModuleManager::Instance().Get<pellumo::TeaserPanel>(pellumo::ModuleType::TeaserPanel);
    level_ = screen ? screen->teaserGO() : nullptr;
    ASSERT_NE(level_, nullptr) << "TeaserLevel_" << level << " did not load";
  }
  engine::Node* Child(const std::string& name) { return level_->Find(name); }
  std::string Path(const std::string& child) { return "Main/UICanvas/TeaserPanel/levelPanel/" + level_->name() + "/" + child; }
  void Tap(const std::string& child) { ASSERT_TRUE(client_.driver().Tap(Path(child))); }
  void Drag(const std::string& child, engine::Vec2 to, int steps = 10) {
    ASSERT_TRUE(client_.driver().Drag(Path(child), to, steps));
  }
  bool Solved() { return level_->GetComponent<pellumo::BaseTeaserTopic>()->solved(); }

  engine::Node* level_ = nullptr;
  int wrongs_ = 0;
};

}  // namespace teasertest
