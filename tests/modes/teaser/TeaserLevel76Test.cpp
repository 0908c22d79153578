// Level 76, the biscuit jar: a biscuit dragged down to the dog's floor (local y 100 or lower)
// jumps back to the table; dropped inside the biscuit jar's mouth it stays there and is right.

#include <fstream>

#include "TeaserLevelFixture.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserDragUI.h"

namespace teasertest {
namespace {

class Level76 : public TeaserLevelFixture {
 protected:
  void SetUp() override {
    TeaserLevelFixture::SetUp();
    std::ifstream file(std::string(PELLUMO_SOURCE_DIR) + "/resources/templates/Teaser/TeaserLevel_76.json");
    const Json t = Json::parse(file);
    Level(t["children"].get<std::vector<Json>>(), t["components"].get<std::vector<Json>>());
    ASSERT_NE(topic_, nullptr);
    RunFrames(1);
    start_ = Find("kitchen/biscuit")->localPosition();
  }
  engine::Vec2 Biscuit() { return Find("kitchen/biscuit")->localPosition(); }
  engine::Vec2 start_;
};

TEST_F(Level76, WhereTheBiscuitIsDropped) {
  struct Case {
    engine::Vec2 to;
    bool backHome;
    bool right;
  };
  const Case cases[] = {
      {{150, 100}, true, false},   // on the floor line: the dog's
      {{-200, -20}, true, false},  // on the floor
      {{170, 465}, false, false},  // the salt jar
      {{-10, 465}, false, false},  // just beside the biscuit jar's mouth
      {{-65, 465}, false, true},   // in the biscuit jar
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(driver().Drag(Path("kitchen/biscuit"), c.to));
    RunFrames(2);
    if (c.backHome) {
      EXPECT_EQ(Biscuit().x, start_.x) << c.to.x << ", " << c.to.y;
      EXPECT_EQ(Biscuit().y, start_.y) << c.to.x << ", " << c.to.y;
    } else if (c.right) {
      // Frozen the moment it is inside the jar's mouth, on its way to the finger.
      EXPECT_TRUE(Biscuit().x >= -110 && Biscuit().x <= -20 && Biscuit().y >= 440 && Biscuit().y <= 490);
    } else {
      EXPECT_EQ(Biscuit().x, c.to.x);
      EXPECT_EQ(Biscuit().y, c.to.y);
    }
    EXPECT_EQ(topic_->solved(), c.right) << c.to.x << ", " << c.to.y;
  }
  EXPECT_FALSE(Find("kitchen/biscuit")->GetComponent<pellumo::TeaserDragUI>()->IsEnableDrag()) << "the biscuit stays in the jar";
  EXPECT_EQ(wrongs_, 0);
}

}  // namespace
}  // namespace teasertest
