#include "tests/modes/teaser/TeaserLevelScreen.h"

#include <gtest/gtest.h>

#include "core/bus/EventDispatcher.h"
#include "core/panels/ModuleManager.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserController.h"
#include "modes/teaser/TeaserPanel.h"

namespace teasertest {

using pellumo::ModuleManager;
using pellumo::ModuleType;

void TeaserLevelScreen::SetUp() {
  layers_ = pellumo::GameApp::Layers::kAll;
  CoreFixture::SetUp();
  if (HasFatalFailure()) return;
  pellumo::GlobalDispatcher::Instance().AddEventListener(
      pellumo::EventType::TEASER_CHOOSE_WRONG, pellumo::EventListener::Keyed(this, [this](const pellumo::BaseEvent&) { ++wrongs_; }));
}

void TeaserLevelScreen::TearDown() {
  pellumo::GlobalDispatcher::Instance().RemoveEventListener(
      pellumo::EventType::TEASER_CHOOSE_WRONG, pellumo::EventListener::Keyed(this, [](const pellumo::BaseEvent&) {}));
  CoreFixture::TearDown();
}

void TeaserLevelScreen::Open(int level) {
  if (ModuleManager::Instance().ModuleIsShow(ModuleType::TeaserResultPanel)) {
    ModuleManager::Instance().Hide(ModuleType::TeaserResultPanel);
    RunSeconds(0.5f);  // its closing animation
  }
  pellumo::TeaserController::Instance().ChooseLevel(level);
  RunFrames(2);
  ASSERT_NE(LevelObject(), nullptr) << "TeaserLevel_" << level << " did not load";
  ASSERT_NE(Topic(), nullptr);
}

engine::Node* TeaserLevelScreen::LevelObject() {
  auto* screen = ModuleManager::Instance().Get<pellumo::TeaserPanel>(ModuleType::TeaserPanel);
  return screen ? screen->teaserGO() : nullptr;
}

pellumo::BaseTeaserTopic* TeaserLevelScreen::Topic() {
  engine::Node* level = LevelObject();
  return level ? level->GetComponent<pellumo::BaseTeaserTopic>() : nullptr;
}

std::string TeaserLevelScreen::Path(const std::string& child) {
  engine::Node* level = LevelObject();
  return "Main/UICanvas/TeaserPanel/levelPanel/" + (level ? level->name() : std::string("?")) + "/" + child;
}

void TeaserLevelScreen::Tap(const std::string& child) {
  auto tapped = driver().Tap(Path(child));
  ASSERT_TRUE(tapped) << tapped.error().message;
  RunFrames(1);
}

void TeaserLevelScreen::Drag(const std::string& child, engine::Vec2 to) {
  auto dragged = driver().Drag(Path(child), to);
  ASSERT_TRUE(dragged) << dragged.error().message;
  RunFrames(2);
}

void TeaserLevelScreen::Answer(const std::string& text) {
  auto typed = driver().TypeText(Path("inputField"), text);
  ASSERT_TRUE(typed) << typed.error().message;
  Tap("confirmBtn");
}

int TeaserLevelScreen::Marks(const std::string& name) {
  engine::Node* level = LevelObject();
  int count = 0;
  for (size_t i = 0; level && i < level->childCount(); ++i)
    if (level->child(i)->name() == name && !level->child(i)->IsDestroying()) ++count;
  return count;
}

}  // namespace teasertest
