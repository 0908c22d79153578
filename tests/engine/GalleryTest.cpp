// The widget gallery, built from its template with the game's resources, played like a screen.
#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "engine/testing/TestDriver.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Toggle.h"

using engine::TestDriver;

namespace {

// Every test gets a freshly booted gallery. A failed ASSERT in SetUp keeps the test body from
// running, so driver is set whenever a body starts.
class GalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = TestDriver::Create();
    ASSERT_TRUE(made) << made.error().message;
    driver = std::move(made).value();
    auto booted = driver->Boot("UI/Gallery");
    ASSERT_TRUE(booted) << booted.error().message;
  }
  template <typename T>
  T* Get(const char* path) {
    // A wrong path is reported with its name and gives null, as does a node that lacks the
    // component.
    engine::Node* n = driver->Find(path);
    EXPECT_TRUE(n) << path;
    return n ? n->GetComponent<T>() : nullptr;
  }
  std::unique_ptr<TestDriver> driver;
};

TEST_F(GalleryTest, EveryWidgetAnswersThePlayer) {
  int plays = 0, locked = 0;
  Get<engine::Button>("Gallery/Buttons/Play")->onClick.Add([&] { ++plays; });
  Get<engine::Button>("Gallery/Buttons/Locked")->onClick.Add([&] { ++locked; });
  ASSERT_TRUE(driver->Tap("Gallery/Buttons/Play"));
  // The tap itself must succeed on the locked button too; what must not happen is the click
  // handler running.
  ASSERT_TRUE(driver->Tap("Gallery/Buttons/Locked"));
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(locked, 0);
  EXPECT_TRUE(Get<engine::Image>("Gallery/Buttons/Locked")->gray());

  ASSERT_TRUE(driver->Tap("Gallery/Toggles/Music"));
  EXPECT_TRUE(Get<engine::Toggle>("Gallery/Toggles/Music")->isOn());
  EXPECT_EQ(driver->Read("Gallery/Toggles/Music").value().sprite, "Texture/leftFloatToggleBtnOn");

  EXPECT_FLOAT_EQ(Get<engine::Slider>("Gallery/Progress")->value(), 0.5f);
  // The drag is delivered, yet the value has to stay at 0.5.
  ASSERT_TRUE(driver->DragTo("Gallery/Progress", {300, 0}));
  EXPECT_FLOAT_EQ(Get<engine::Slider>("Gallery/Progress")->value(), 0.5f) << "a progress bar only shows";

  // The field drops the letter: typing 4x2 leaves 42. Having text also hides the placeholder.
  ASSERT_TRUE(driver->TypeText("Gallery/Answer", "4x2"));
  driver->PressKey(engine::Key::kReturn);
  EXPECT_EQ(Get<engine::InputField>("Gallery/Answer")->text(), "42");
  EXPECT_FALSE(driver->Read("Gallery/Answer/Placeholder").value().activeSelf);

  auto* list = Get<engine::ScrollView>("Gallery/List");
  float before = list->verticalNormalizedPosition();
  ASSERT_TRUE(driver->DragBy("Gallery/List/Viewport/Content/Row3", {0, 150}));
  // Gives the list a second of game time to move before its position is read again; scrolling down
  // lowers the normalized value.
  driver->RunSeconds(1);
  EXPECT_LT(list->verticalNormalizedPosition(), before - 0.1f) << "dragging the rows up scrolls down the list";
}

}  // namespace
