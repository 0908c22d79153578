// Level 79, catching apples: a falling apple caught counts down, a rising one counts back up
// (with a wrong mark), the level is right once three more falling than rising apples are caught,
// and no more than six apples are ever made.

#include <fstream>

#include "TeaserLevelFixture.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "modes/teaser/levels/Apple.h"

namespace teasertest {
namespace {

Json Template79() {
  std::ifstream file(std::string(PELLUMO_SOURCE_DIR) + "/resources/templates/Teaser/TeaserLevel_79.json");
  return Json::parse(file);
}

class Level79 : public TeaserLevelFixture {
 protected:
  void SetUp() override {
    TeaserLevelFixture::SetUp();
    const Json t = Template79();
    Level(t["children"].get<std::vector<Json>>(), t["components"].get<std::vector<Json>>());
    ASSERT_NE(topic_, nullptr);
  }
  std::string Title() { return topic_->teaserTitle->text(); }
  // Flies apple `name` in `dir` through the middle of the level and taps it.
  void Catch(const std::string& name, int dir) {
    engine::Node* apple = Find(name);
    ASSERT_NE(apple, nullptr) << name;
    apple->SetActive(true);
    apple->GetComponent<pellumo::Apple>()->dir = dir;
    apple->SetLocalPosition({0, 0});
    ASSERT_TRUE(driver().Tap(Path(name)));
    RunFrames(1);
  }
  int Apples() {
    int count = 0;
    for (const auto& child : driver().Find(kLevel)->children())
      if (child->name().rfind("apple_", 0) == 0) ++count;
    return count;
  }
};

TEST_F(Level79, RisingApplesCountBackUpAndThreeMoreFallingOnesSolve) {
  EXPECT_EQ(Title(), "Catch 3 Falling Apples!");
  RunSeconds(1.1f);
  Catch("apple_0", -1);
  EXPECT_EQ(Title(), "Catch 4 Falling Apples!");
  EXPECT_EQ(wrongs_, 1);
  for (int expected : {3, 2, 1}) {
    Catch("apple_0", +1);
    EXPECT_EQ(Title(), "Catch " + std::to_string(expected) + " Falling Apples!");
  }
  EXPECT_FALSE(topic_->solved());
  Catch("apple_0", +1);
  EXPECT_TRUE(topic_->solved());
  EXPECT_EQ(Apples(), 0) << "the apples go when the level is solved";
  RunSeconds(2);
  EXPECT_EQ(Apples(), 0) << "no apple is launched after the level is solved";
  EXPECT_EQ(wrongs_, 1);
}

TEST_F(Level79, NoSeventhAppleIsEverMade) {
  RunSeconds(6.5f);
  EXPECT_EQ(Apples(), 6);
  RunSeconds(12);
  EXPECT_EQ(Apples(), 6);
  EXPECT_EQ(Find("apple_6"), nullptr);
}

}  // namespace
}  // namespace teasertest
