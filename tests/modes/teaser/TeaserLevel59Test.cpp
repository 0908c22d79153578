// Level 59: the +1 button counts one at a time and is never right, however often it is tapped;
// only the 1000 button is.

#include "TeaserLevelFixture.h"
#include "TeaserLevelTemplate.h"
#include "core/widgets/UIEventListener.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"

namespace teasertest {
namespace {

class TeaserLevel59Test : public TeaserLevelFixture {
 protected:
  void SetUp() override {
    TeaserLevelFixture::SetUp();
    if (HasFatalFailure()) return;
    const LevelTemplate t = LevelTemplate::Load(59);
    ASSERT_NE(Level(t.children, t.components), nullptr);
  }
  std::string Count() { return Find("display/countText")->GetComponent<engine::Text>()->text(); }
};

TEST_F(TeaserLevel59Test, NineHundredNinetyNineTapsAreNotRightTheThousandButtonIs) {
  EXPECT_EQ(Count(), "0");
  ASSERT_TRUE(driver().Tap(Path("normalBtn")));
  EXPECT_EQ(Count(), "1");
  // The other 998 taps straight through the button's tap signal: the same handler, fewer frames.
  engine::Node* plus = Find("normalBtn");
  auto* taps = plus->GetComponent<pellumo::UIEventListener>();
  for (int i = 0; i < 998; ++i) taps->OnClick.Invoke(plus);
  RunFrames(2);
  EXPECT_EQ(Count(), "999");
  EXPECT_FALSE(topic_->solved());
  EXPECT_EQ(wrongs_, 0);

  ASSERT_TRUE(driver().Tap(Path("thousandBtn")));
  EXPECT_EQ(Count(), "1000");
  EXPECT_TRUE(topic_->solved());
  EXPECT_EQ(Marks("TeaserRight"), 1);
}

TEST_F(TeaserLevel59Test, TappingTheCounterItselfIsWrongAndCountsNothing) {
  ASSERT_TRUE(driver().Tap(Path("display")));
  EXPECT_EQ(wrongs_, 1);
  EXPECT_EQ(Count(), "0");
  EXPECT_FALSE(topic_->solved());
}

}  // namespace
}  // namespace teasertest
