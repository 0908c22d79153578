// Level 83, tapping the numbers in the bee's order: the right order is right, the same label
// tapped twice in a row counts once, a label tapped again later is appended again, and a wrong
// submit clears the badges and the entry.

#include <fstream>

#include "TeaserLevelFixture.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "modes/teaser/levels/TeaserLevel_83.h"

namespace teasertest {
namespace {

// Taps number labels on level 83 and follows the entry they build up: the answer string, the badge
// on each label and the title. Submitting judges that entry, and a wrong one empties it, which
// lets several orders be tried on one loaded level.
class Level83 : public TeaserLevelFixture {
 protected:
  void SetUp() override {
    TeaserLevelFixture::SetUp();
    std::ifstream file(std::string(PELLUMO_SOURCE_DIR) + "/resources/templates/Teaser/TeaserLevel_83.json");
    const Json t = Json::parse(file);
    Level(t["children"].get<std::vector<Json>>(), t["components"].get<std::vector<Json>>());
    ASSERT_NE(topic_, nullptr);
    // topic_ has the base type; the tests also need the level's own answer and selectIndex.
    level_ = dynamic_cast<pellumo::TeaserLevel_83*>(topic_);
    ASSERT_NE(level_, nullptr);
  }
  void Tap(const std::vector<std::string>& names) {
    for (const auto& name : names) ASSERT_TRUE(driver().Tap(Path(name))) << name;
  }
  std::string Badge(const std::string& name) {
    engine::Node* badge = Find(name + "/tipNum");
    // An inactive badge reads as "hidden", so one string comparison checks both whether it shows
    // and its number.
    return badge->activeSelf() ? badge->FindComponent<engine::Text>("selectIndex")->text() : "hidden";
  }
  pellumo::TeaserLevel_83* level_ = nullptr;
};

TEST_F(Level83, TheAnswerIsTheOrderOfTheTaps) {
  struct Case {
    std::vector<std::string> taps;
    std::string answer;
  };
  const Case cases[] = {
      {{"n2", "n40", "n16", "n88", "n92"}, "2,40,16,88,92"},
      {{"n2", "n2", "n40"}, "2,40"},
      {{"n2", "n40", "n2"}, "2,40,2"},
  };
  // All cases share one level, so each has to leave the entry empty for the next.
  for (const auto& c : cases) {
    Tap(c.taps);
    EXPECT_EQ(level_->answer, c.answer);
    EXPECT_EQ(topic_->teaserTitle->text(), "Tap them in order");
    if (c.answer != pellumo::TeaserLevel_83::ANSWER) {
      Tap({"submitBtn"});
      EXPECT_TRUE(level_->answer.empty());
    } else {
      EXPECT_EQ(Badge("n16"), "3");
      // Submitting the right order would solve the level before the other cases ran, so the entry
      // is reset by hand here.
      level_->answer.clear();
      level_->selectIndex = 0;
    }
  }
}

TEST_F(Level83, AWrongOrderIsWrongAndClearsTheBadges) {
  // Taken before the first tap, because tapping changes the title to "Tap them in order".
  const std::string title = topic_->teaserTitle->text();
  Tap({"n2", "n16", "n40"});
  EXPECT_EQ(Badge("n16"), "2");
  EXPECT_EQ(Badge("n92"), "hidden");
  Tap({"submitBtn"});
  EXPECT_EQ(wrongs_, 1);
  EXPECT_EQ(Badge("n2"), "hidden");
  EXPECT_EQ(Badge("n16"), "hidden");
  EXPECT_EQ(topic_->teaserTitle->text(), title);
  // This also proves that the wrong submit left nothing behind: with the old entry still there the
  // answer would begin "2,16,40,2" and be wrong.
  Tap({"n2", "n40", "n16", "n88", "n92", "submitBtn"});
  EXPECT_TRUE(topic_->solved());
  EXPECT_EQ(wrongs_, 1);
}

}  // namespace
}  // namespace teasertest
