// The rank badge on screen: its static look, and the result screen's animation from the cached
// rank to a battle's new rank, which ends with SHOW_BATTLE_RESULT_BUTTON.

#include <gtest/gtest.h>

#include "BattleClientFixture.h"
#include "core/boot/Main.h"
#include "core/bus/EventDispatcher.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/template/Templates.h"
#include "modes/battle/DanComponent.h"

namespace battletest {
namespace {

using pellumo::DanComponent;
using Animation = pellumo::DanChange::Animation;
namespace wire = pellumo::wire;

// Puts a DanBadge template on a booted client and counts the button announcements, so a test can
// tell none, one and repeated ones apart.
class DanComponentTest : public BattleClientFixture {
 protected:
  void SetUp() override {
    Boot();
    auto made = engine::Engine::Get().templates().Instantiate("Component/DanBadge", pellumo::Main::Instance()->UILayer());
    ASSERT_TRUE(made) << made.error().message;
    badge_ = made.value()->GetComponent<DanComponent>();
    ASSERT_NE(badge_, nullptr);
    driver_->RunFrames(1);
    pellumo::GlobalDispatcher::Instance().AddEventListener(pellumo::EventType::SHOW_BATTLE_RESULT_BUTTON,
                                                          pellumo::EventListener::Keyed(this, [this](const pellumo::BaseEvent&) { ++announced_; }));
  }
  void TearDown() override {
    // The lambda here is not the one registered, so the match rests on the key, this. The listener
    // captures the fixture and must be gone before the fixture is.
    pellumo::GlobalDispatcher::Instance().RemoveEventListener(pellumo::EventType::SHOW_BATTLE_RESULT_BUTTON,
                                                             pellumo::EventListener::Keyed(this, [](const pellumo::BaseEvent&) {}));
    BattleClientFixture::TearDown();
  }
  // The badge's tier picture and its visible full stars.
  std::string Badge() const { return badge_->danIcon()->spriteName(); }
  // A star counts when its slot is both active and drawn full, so hidden slots and visible empty
  // ones are left out.
  int FullStars() const {
    int n = 0;
    for (int i = 0; i < 5; ++i)
      if (badge_->star(i)->node()->activeSelf() && badge_->star(i)->spriteName() == "Texture/dan_star_full") ++n;
    return n;
  }
  static std::string Tier(int t) { return "Texture/dan_" + std::to_string(t); }

  DanComponent* badge_ = nullptr;
  int announced_ = 0;
};

TEST_F(DanComponentTest, TheStaticBadgeShowsTierAndStars) {
  EXPECT_FALSE(badge_->node()->activeSelf()) << "hidden until the first render";
  // Up to five stars are drawn one by one, and showEmpty fills the row up: 2 stars give 2 full out
  // of 5 shown. Seven stars collapse into a single full star with the text "x7", and there
  // showEmpty adds nothing.
  const struct {
    wire::Dan dan;
    bool showEmpty;
    int full, shown;
    const char* text;
  } cases[] = {{{3, 0}, false, 0, 0, nullptr}, {{2, 5}, false, 5, 5, nullptr}, {{2, 2}, true, 2, 5, nullptr},
               {{7, 7}, false, 1, 1, "x7"},    {{7, 7}, true, 1, 1, "x7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dan.dan) + "/" + std::to_string(c.dan.star));
    badge_->showEmpty = c.showEmpty;
    badge_->RenderDisplay(c.dan);
    EXPECT_TRUE(badge_->node()->activeSelf());
    EXPECT_EQ(Badge(), Tier(c.dan.dan));
    EXPECT_EQ(FullStars(), c.full);
    int shown = 0;
    // Counts visible slots whatever their sprite, which is how empty stars show up beside the full
    // ones.
    for (int i = 0; i < 5; ++i) shown += badge_->star(i)->node()->activeSelf();
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(badge_->starText()->node()->activeSelf(), c.text != nullptr);
    if (c.text) EXPECT_EQ(badge_->starText()->text(), c.text);
  }
}

TEST_F(DanComponentTest, AResultAnimatesFromTheCachedRankAndThenReleasesTheButtons) {
  // startBadge and startStars describe the screen right after RenderDisplay, before a frame has
  // run. A tier change still shows the old tier but no stars. A star gained is already counted (1
  // to 2 starts at 2), and a star lost is still there (3 to 2 starts at 3).
  const struct {
    wire::Dan previous, next;
    bool win;
    Animation animation;
    const char* startBadge;
    int startStars;
  } cases[] = {
      {{7, 6}, {7, 7}, true, Animation::kNone, "Texture/dan_7", 1},         // "x7", no animation
      {{2, 5}, {3, 0}, true, Animation::kTierChange, "Texture/dan_2", 0},   // up to tier 3 with no star
      {{3, 0}, {2, 4}, false, Animation::kTierChange, "Texture/dan_3", 0},  // down to tier 2 with four
      {{1, 1}, {1, 1}, false, Animation::kNone, "Texture/dan_1", 1},        // the floor: nothing moves
      {{1, 1}, {1, 2}, true, Animation::kStarUp, "Texture/dan_1", 2},
      {{2, 3}, {2, 2}, false, Animation::kStarDown, "Texture/dan_2", 3},  // the lost star, to fade
      {{4, 2}, {4, 2}, false, Animation::kNone, "Texture/dan_4", 2},        // a draw keeps the rank
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.previous.dan) + "/" + std::to_string(c.previous.star) + " -> " +
                 std::to_string(c.next.dan) + "/" + std::to_string(c.next.star));
    // RenderDisplay takes only the new rank and the win flag, so the old rank has to be in the
    // cache before the call, which then overwrites it.
    http().ConfigData()->dan = c.previous;
    // All rows share one badge and one counter, so the count starts again for each.
    announced_ = 0;
    badge_->RenderDisplay(c.next, c.win);
    EXPECT_EQ(badge_->lastAnimation(), c.animation);
    EXPECT_EQ(http().ConfigData()->dan, c.next) << "the cached rank is the new one";
    EXPECT_EQ(Badge(), c.startBadge);
    EXPECT_EQ(FullStars(), c.startStars);
    // With nothing to animate, the announcement must come from within RenderDisplay, as no frame
    // has run yet.
    if (c.animation == Animation::kNone) {
      EXPECT_EQ(announced_, 1) << "at once";
    } else {
      EXPECT_EQ(announced_, 0);
      EXPECT_TRUE(badge_->animating());
      if (c.animation == Animation::kStarUp) {
        // The new star drops in from big and faint.
        const engine::Image* star = badge_->star(c.next.star - 1);
        // Stars are indexed from 0, so a rise to 2 stars animates star(1). The tolerance applies
        // to the alpha; the scale must match exactly.
        EXPECT_NEAR(star->alpha(), 0.2f, 0.01f);
        EXPECT_EQ(star->node()->localScale(), (engine::Vec2{7, 7}));
      }
      // The two waits bracket the end of the animation: it must still be unannounced after 0.4
      // seconds and announced exactly once by 2.4 seconds.
      driver_->RunSeconds(0.4f);
      EXPECT_EQ(announced_, 0) << "not before the animation has ended";
      driver_->RunSeconds(2.0f);
      EXPECT_EQ(announced_, 1);
      EXPECT_FALSE(badge_->animating());
    }
    // Animated or not, each row must end on the same picture a plain render of the new rank gives.
    EXPECT_EQ(Badge(), Tier(c.next.dan));
    // Above five stars the badge shows one star, so 7 gives 1 while 4 gives 4.
    EXPECT_EQ(FullStars(), c.next.star > 5 ? 1 : c.next.star);
    // The tier picture must be back at full size and opacity, or the next row would start from a
    // half-finished look.
    EXPECT_EQ(badge_->danIcon()->node()->localScale(), (engine::Vec2{1, 1}));
    EXPECT_FLOAT_EQ(badge_->danIcon()->alpha(), 1.0f);
  }
}

}  // namespace
}  // namespace battletest
