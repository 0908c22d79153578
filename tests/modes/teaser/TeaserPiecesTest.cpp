// The puzzle pieces through the real input path: taps report the piece's flag, drags move it and
// never count as taps, the end-of-drag rules (merge, edge throw, home, slot, coin deposit, snap
// back, ...) at and around their bounds, contacts, and the shake detector's threshold.

#include <optional>

#include "TeaserLevelFixture.h"
#include "engine/platform/InputEvent.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserDragUI.h"

namespace teasertest {
namespace {

constexpr float kTolerance = 0.5f;

class TeaserPiecesTest : public TeaserLevelFixture {
 protected:
  pellumo::TeaserDragUI* Drag(const std::string& name) { return Find(name)->GetComponent<pellumo::TeaserDragUI>(); }
  void DragTo(const std::string& name, engine::Vec2 to) {
    auto dragged = driver().Drag(Path(name), to);
    ASSERT_TRUE(dragged) << dragged.error().message;
  }
  void Tap(const std::string& name) {
    auto tapped = driver().Tap(Path(name));
    ASSERT_TRUE(tapped) << tapped.error().message;
  }
};

void ExpectNear(engine::Vec2 actual, engine::Vec2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
}

TEST_F(TeaserPiecesTest, ATapReportsTheFlagAndADragNeverCountsAsATap) {
  Level({Piece("right", {-200, 0}, {{"isRight", true}}), Piece("wrong", {0, 0}, {}),
         Piece("frozen", {200, 0}, {{"isRight", true}, {"isEnableDrag", false}}),
         Piece("sideways", {0, -300}, {{"isDragY", false}})},
        {{{"type", "BaseTeaserTopic"}, {"answers", "none"}}});
  Tap("wrong");
  Tap("right");
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_FALSE(reports_[0].isRight);
  EXPECT_TRUE(reports_[1].isRight);
  ExpectNear(reports_[1].at, {-200, 0}, "a tap reports where the piece is");

  reports_.clear();
  DragTo("right", {-200, 300});
  EXPECT_TRUE(reports_.empty()) << "a drag and its release are no tap";
  ExpectNear(Anchored("right"), {-200, 300}, "the piece followed the finger");
  EXPECT_EQ(dragging_, (std::vector<bool>{true, false}));

  // Dragging switched off: the piece stays and raises no DRAGING, but its taps still report.
  dragging_.clear();
  DragTo("frozen", {200, 300});
  ExpectNear(Anchored("frozen"), {200, 0}, "a frozen piece does not move");
  EXPECT_TRUE(dragging_.empty());
  Tap("frozen");
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_TRUE(reports_[0].isRight);

  // Without isDragY the piece moves only sideways.
  auto moved = driver().DragBy(Path("sideways"), {150, 200});
  ASSERT_TRUE(moved);
  EXPECT_GT(Anchored("sideways").x, 100);
  EXPECT_NEAR(Anchored("sideways").y, -300, kTolerance);
}

TEST_F(TeaserPiecesTest, DropRulesActAtTheirBoundsAndNowhereElse) {
  struct Case {
    const char* what;
    int rule;
    const char* name;
    bool isRight;
    float scale;
    engine::Vec2 drop;
    std::optional<bool> report;  // what the drop reports, if anything
    engine::Vec2 reportAt;
    engine::Vec2 endsAt;  // after the slide
  };
  const engine::Vec2 home{0, -200};
  const Case cases[] = {
      {"slot: 49 off on x slides home", 12, "p", false, 1, {249, 150}, true, {249, 150}, {206, 148}},
      {"slot: 49 off on y", 12, "p", false, 1, {200, 101}, true, {200, 101}, {206, 148}},
      {"slot: 50 off stays where it fell", 12, "p", false, 1, {250, 150}, std::nullopt, {}, {250, 150}},
      {"edge throw: held at y 450, then out right", 8, "p", false, 1, {360, 500}, true, {360, 450}, {450, 450}},
      {"edge throw: out left, held at y -450", 8, "p", false, 1, {-360, -600}, true, {-360, -450}, {-450, -450}},
      {"edge throw: x 350 is not beyond", 8, "p", false, 1, {350, 0}, std::nullopt, {}, {350, 0}},
      {"home: the duck by the pond", 11, "duck", false, 1, {-150, 330}, true, {-150, 330}, {-160, 325}},
      {"home: the duck too far right snaps back", 11, "duck", false, 1, {-100, 330}, false, {-100, 330}, home},
      {"home: only the duck goes home", 11, "goose", false, 1, {-150, 330}, false, {-150, 330}, home},
      {"every drop reports right", 13, "p", false, 1, {40, 40}, true, {40, 40}, {40, 40}},
      {"far edge at 310", 19, "p", false, 1, {-310, 0}, true, {-310, 0}, {-310, 0}},
      {"far edge: 309 is not far", 19, "p", false, 1, {309, 0}, std::nullopt, {}, {309, 0}},
      {"snap back", 30, "p", true, 1, {100, 100}, false, {100, 100}, home},
      {"lamp socket: the right piece near it", 51, "p", true, 1, {-100, 47}, true, {-100, 47}, {-272, 47}},
      {"lamp socket: 200 away is too far", 51, "p", true, 1, {-72, 47}, false, {-72, 47}, home},
      {"lamp socket: the wrong piece snaps back", 51, "p", false, 1, {-260, 50}, false, {-260, 50}, home},
      {"small hole: shrunk to 0.2", 55, "p", false, 0.2f, {-200, 60}, true, {-200, 60}, {-230, 60}},
      {"small hole: 0.3 is too big", 55, "p", false, 0.3f, {-200, 60}, false, {-200, 60}, home},
      {"no rule", 0, "p", false, 1, {120, 80}, std::nullopt, {}, {120, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Level({Piece(c.name, home, {{"level", c.rule}, {"isRight", c.isRight}}, c.scale)},
          {{{"type", "BaseTeaserTopic"}, {"answers", "none"}}});
    reports_.clear();
    DragTo(c.name, c.drop);
    if (c.report) {
      ASSERT_EQ(reports_.size(), 1u);
      EXPECT_EQ(reports_[0].isRight, *c.report);
      ExpectNear(reports_[0].at, c.reportAt, "reported at the drop");
    } else {
      EXPECT_TRUE(reports_.empty());
    }
    RunSeconds(0.6f);
    ExpectNear(Anchored(c.name), c.endsAt, "where the piece ends");
    driver().Find(kLevel)->Destroy();
    RunFrames(1);
  }
}

TEST_F(TeaserPiecesTest, MergesGrowTheLargerPieceAndItsFlagOnceSetStays) {
  Level({Piece("big", {0, 0}, {{"level", 6}}, 0.6f), Piece("small", {-250, 0}, {{"level", 6}}, 0.5f),
         Piece("tiny", {250, 0}, {{"level", 6}}, 0.3f), Piece("seven", {0, -350}, {{"level", 6}}, 0.7f),
         Piece("crumb", {-250, -350}, {{"level", 6}}, 0.2f)},
        {{{"type", "BaseTeaserTopic"}, {"answers", "none"}}});
  // The smaller piece dropped on the larger one: the larger swallows it and grows by 0.1.
  DragTo("small", {0, 0});
  RunSeconds(0.6f);
  EXPECT_EQ(Find("small"), nullptr);
  EXPECT_NEAR(Find("big")->localScale().x, 0.7f, 0.001f);
  EXPECT_TRUE(Drag("big")->isRight);

  // Grown from 0.7 the flag is not set again, but it stays true.
  DragTo("tiny", {0, 0});
  RunSeconds(0.6f);
  EXPECT_EQ(Find("tiny"), nullptr);
  EXPECT_NEAR(Find("big")->localScale().x, 0.8f, 0.001f);
  EXPECT_TRUE(Drag("big")->isRight);
  reports_.clear();
  Tap("big");
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_TRUE(reports_[0].isRight) << "a tap reports the flag the merge set";

  // A 0.7 piece that swallows another grows but earns no flag; here the dragged piece is the larger.
  DragTo("seven", {-250, -350});
  RunSeconds(0.6f);
  EXPECT_EQ(Find("crumb"), nullptr);
  EXPECT_NEAR(Find("seven")->localScale().x, 0.8f, 0.001f);
  EXPECT_FALSE(Drag("seven")->isRight);
}

TEST_F(TeaserPiecesTest, ContactsAreReportedAndTheLastOneIsRemembered) {
  Json pig = {{"name", "pig"},
              {"rect", {{"pos", {250, 0}}, {"size", {160, 160}}}},
              {"components", {{{"type", "Image"}, {"sprite", "Texture/white"}, {"raycastTarget", false}}, {{"type", "BoxCollider2D"}}}}};
  Level({pig, Piece("coin", {-250, 0}, {{"level", 14}}), Piece("other", {-250, -300}, {{"level", 14}})},
        {{{"type", "BaseTeaserTopic"}, {"answers", "none"}}});
  auto* other = Drag("other");
  EXPECT_EQ(other->GetCollisionName(), "");
  // Touching the pig and leaving it: one enter, one exit, and the pig is remembered.
  DragTo("other", {250, 0});
  EXPECT_EQ(enters_, 1);
  EXPECT_TRUE(other->isCollision);
  EXPECT_TRUE(reports_.empty()) << "only a piece named coin is deposited";
  DragTo("other", {-250, -300});
  EXPECT_EQ(exits_, 1);
  EXPECT_FALSE(other->isCollision);
  EXPECT_EQ(other->GetCollisionName(), "pig");

  // The coin dropped on the pig goes in: destroyed, reported right.
  DragTo("coin", {250, 0});
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_TRUE(reports_[0].isRight);
  RunFrames(1);
  EXPECT_EQ(Find("coin"), nullptr);
}

TEST_F(TeaserPiecesTest, AShakeIsARiseOfMoreThanPointEightInOneFrame) {
  Level({}, {{{"type", "BaseTeaserTopic"}, {"answers", "none"}}, {{"type", "Acceleration"}}});
  auto feel = [&](float y) {
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::kAcceleration;
    e.ay = y;
    engine_->InjectEvent(e);
    RunFrames(1);
  };
  for (int i = 0; i < 30; ++i) feel(-1.0f);  // at rest, gravity along y
  EXPECT_EQ(shakes_, 0);
  feel(-0.3f);  // +0.7: not enough
  EXPECT_EQ(shakes_, 0);
  feel(0.55f);  // +0.85
  EXPECT_EQ(shakes_, 1);
  feel(-1.0f);  // falling back is no shake
  EXPECT_EQ(shakes_, 1);
  // A sustained shake raises it on every frame of a steep enough rise.
  feel(0.0f);
  feel(1.0f);
  feel(2.0f);
  EXPECT_EQ(shakes_, 4);
  // The driver's shake (the desktop's S key does the same) is one.
  driver().Shake();
  EXPECT_EQ(shakes_, 5);
}

}  // namespace
}  // namespace teasertest
