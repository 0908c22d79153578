/*
 * Builds a choice widget from its real template under the UI layer and checks its look and its
 * taps. SetInfo loads text, letter and value and restores the fresh look, while ShowResult and
 * ShowRight paint over it. A tap travels through the test driver to the widget, comes back as a
 * CHOOSE_ANSWER event on the global dispatcher, and lands in the fixture's tapped_, which
 * TapChoice returns. The table tests reuse one widget for all their rows, so each row calls
 * SetInfo before checking.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/bus/EventDispatcher.h"
#include "core/boot/Main.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/testing/TestDriver.h"
#include "core/widgets/ChoiceItem.h"
#include "tests/support/CoreFixture.h"

using pellumo::ChoiceItem;
using pellumo::EventType;
using pellumo::GlobalDispatcher;

namespace {

constexpr engine::Colorf kBlack = engine::Colorf::Black();
constexpr engine::Colorf kWhite = engine::Colorf::White();

class ChoiceItemTest : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    // Set ahead of the base SetUp, because engine_ is already in use right after that call.
    layers_ = pellumo::GameApp::Layers::kModes;
    CoreFixture::SetUp();
    auto made = engine_->templates().Instantiate("ListItems/ChoiceItem", pellumo::Main::Instance()->UILayer());
    ASSERT_TRUE(made) << made.error().message;
    choice_ = made.value()->GetComponent<ChoiceItem>();
    ASSERT_NE(choice_, nullptr);
    driver_ = std::make_unique<engine::TestDriver>(*engine_);
    RunFrames(1);
    // The answer arrives as an int payload; an event without one leaves tapped_ empty.
    GlobalDispatcher::Instance().AddEventListener(
        EventType::CHOOSE_ANSWER, pellumo::EventListener::Keyed(this, [this](const pellumo::BaseEvent& e) {
          if (const int* v = e.Get<int>()) tapped_ = *v;
        }));
  }
  void TearDown() override {
    // The driver was built on *engine_, so it goes before the base fixture is torn down.
    driver_.reset();
    CoreFixture::TearDown();
  }
  // Clears the last answer first, so an old value cannot pass for a new one. No frame is run after
  // the tap, so the event has to arrive during Tap itself; otherwise the result is nullopt.
  std::optional<int> TapChoice() {
    tapped_.reset();
    EXPECT_TRUE(driver_->Tap("Main/UICanvas/ChoiceItem"));
    return tapped_;
  }

  ChoiceItem* choice_ = nullptr;
  std::unique_ptr<engine::TestDriver> driver_;
  std::optional<int> tapped_;
};

TEST_F(ChoiceItemTest, SetInfoShowsLetterTextAndTheFreshLook) {
  // Indexes 0 to 3 give A to D; 4 and -1 lie just outside and must give an empty letter.
  const struct {
    int index;
    const char* letter;
  } cases[] = {{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}, {4, ""}, {-1, ""}};
  for (const auto& c : cases) {
    choice_->ShowResult(true, true, true, true);  // a used look that SetInfo must clear
    choice_->group()->SetAlpha(0.2f);
    // The value is offset from the index (index 4 gives 11, index -1 gives 6), so a widget that
    // stored its index as the value would fail.
    choice_->SetInfo({7 + c.index, "Mars"}, c.index);
    SCOPED_TRACE(c.index);
    EXPECT_EQ(choice_->letterText()->text(), c.letter);
    EXPECT_EQ(choice_->choiceText()->text(), "Mars");
    EXPECT_EQ(choice_->value, 7 + c.index);
    EXPECT_FALSE(choice_->isShowResult);
    EXPECT_EQ(choice_->letterText()->color(), kBlack);
    EXPECT_EQ(choice_->choiceText()->color(), kBlack);
    EXPECT_EQ(choice_->background()->color(), kWhite);
    EXPECT_FALSE(choice_->resultIcon()->node()->activeSelf());
    EXPECT_FALSE(choice_->otherResultIcon()->node()->activeSelf());
    EXPECT_FLOAT_EQ(choice_->group()->alpha(), 1);
  }
}

TEST_F(ChoiceItemTest, ShowResultPaintsAndMarksByVerdictAndOwner) {
  // Colours follow right and changeColor: the text turns white only on a right answer that is
  // painted. isMe picks which mark is used, and displayIcon decides whether it is seen.
  const struct {
    bool right, displayIcon, changeColor, isMe;
    engine::Colorf background, text;
    const char* icon;      // sprite of the mark used
    bool ownShown, otherShown;
  } cases[] = {
      {true, true, true, true, ChoiceItem::kRightColor, kWhite, "Texture/topic_right", true, false},
      {true, true, true, false, ChoiceItem::kRightColor, kWhite, "Texture/topic_other_right", false, true},
      {false, true, true, true, ChoiceItem::kWrongColor, kBlack, "Texture/topic_wrong", true, false},
      {false, false, true, true, ChoiceItem::kWrongColor, kBlack, "Texture/topic_wrong", false, false},
      {true, true, false, true, kWhite, kBlack, "Texture/topic_right", true, false},
      {false, true, false, false, kWhite, kBlack, "Texture/topic_wrong", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.right << c.displayIcon << c.changeColor << c.isMe);
    // Without this reset the fifth row, which expects a white background, would still show the
    // wrong-answer colour painted by the fourth.
    choice_->SetInfo({2, "Mars"}, 1);
    choice_->ShowResult(c.right, c.displayIcon, c.changeColor, c.isMe);
    EXPECT_TRUE(choice_->isShowResult);
    EXPECT_EQ(choice_->background()->color(), c.background);
    EXPECT_EQ(choice_->choiceText()->color(), c.text);
    EXPECT_EQ(choice_->letterText()->color(), c.text);
    engine::Image* used = c.isMe ? choice_->resultIcon() : choice_->otherResultIcon();
    // The sprite is checked even when the mark is hidden: the fourth row expects topic_wrong on a
    // mark that is not shown.
    EXPECT_EQ(used->spriteName(), c.icon);
    EXPECT_EQ(choice_->resultIcon()->node()->activeSelf(), c.ownShown);
    EXPECT_EQ(choice_->otherResultIcon()->node()->activeSelf(), c.otherShown);
  }
}

TEST_F(ChoiceItemTest, ShowRightPaintsWithoutTouchingTheMarks) {
  choice_->SetInfo({3, "Venus"}, 2);
  choice_->ShowRight();
  EXPECT_EQ(choice_->background()->color(), ChoiceItem::kRightColor);
  EXPECT_EQ(choice_->choiceText()->color(), kWhite);
  EXPECT_FALSE(choice_->resultIcon()->node()->activeSelf());
  EXPECT_FALSE(choice_->isShowResult) << "still a choice the player can pick";
}

// TapChoice expects the tap itself to succeed in the locked state too, so the missing event comes
// from the shown result and not from a button the driver could not reach. SetInfo unlocks the item
// again.
TEST_F(ChoiceItemTest, ATapRaisesItsValueUntilAResultIsShown) {
  choice_->SetInfo({4, "Jupiter"}, 3);
  EXPECT_EQ(TapChoice(), 4);
  choice_->ShowResult(false, true, true, true);
  EXPECT_EQ(TapChoice(), std::nullopt);
  choice_->SetInfo({1, "Mercury"}, 0);
  EXPECT_EQ(TapChoice(), 1);
}

}  // namespace
