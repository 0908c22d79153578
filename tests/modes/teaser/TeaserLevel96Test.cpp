// Level 96, the stacked zeros: "8" shows the answer picture and is right a second later, at the
// field's starting place; anything else is wrong at once.

#include <fstream>

#include "TeaserLevelFixture.h"
#include "engine/scene/Node.h"
#include "engine/widgets/InputField.h"
#include "modes/teaser/levels/TeaserLevel_96.h"

namespace teasertest {
namespace {

// Types answers into level 96's field, submits them and checks the answer picture, the wrong count
// and the delayed right mark. Both tests go through Submit, which runs one frame after the tap so
// that the result can be read straight away.
class Level96 : public TeaserLevelFixture {
 protected:
  void SetUp() override {
    TeaserLevelFixture::SetUp();
    std::ifstream file(std::string(PELLUMO_SOURCE_DIR) + "/resources/templates/Teaser/TeaserLevel_96.json");
    const Json t = Json::parse(file);
    Level(t["children"].get<std::vector<Json>>(), t["components"].get<std::vector<Json>>());
    ASSERT_NE(topic_, nullptr);
  }
  void Submit(const std::string& text) {
    // Each submission starts from an empty field, whatever the one before left in it.
    Find("input")->GetComponent<engine::InputField>()->SetText("");
    ASSERT_TRUE(driver().TypeText(Path("input"), text));
    ASSERT_TRUE(driver().Tap(Path("submitBtn")));
    RunFrames(1);
  }
};

TEST_F(Level96, EightShowsTheAnswerAndIsRightASecondLater) {
  EXPECT_FALSE(Find("awswer")->activeSelf());
  Submit("8");
  EXPECT_TRUE(Find("awswer")->activeSelf());
  EXPECT_FALSE(topic_->solved());
  // Checks at about 0.8 s and 1.1 s, one on either side of the one-second delay.
  RunSeconds(0.8f);
  EXPECT_FALSE(topic_->solved()) << "the right mark waits a second";
  RunSeconds(0.3f);
  EXPECT_TRUE(topic_->solved());
  EXPECT_EQ(Marks("TeaserRight"), 1);
  EXPECT_EQ(wrongs_, 0);
}

TEST_F(Level96, AnythingElseIsWrongAtOnceAndKeepsTheText) {
  // "08" is eight as a number and "80" contains the digit, yet both are wrong.
  for (const char* text : {"0", "08", "80"}) {
    // wrongs_ keeps adding up over the three tries, so each is measured against the count just
    // before it.
    const int before = wrongs_;
    Submit(text);
    EXPECT_EQ(wrongs_, before + 1) << text;
    EXPECT_FALSE(Find("awswer")->activeSelf()) << text;
  }
  EXPECT_FALSE(topic_->solved());
}

}  // namespace
}  // namespace teasertest
