// The scratch-off layer: rubbing clears the picture's pixels under the brush, the progress check
// finishes the layer at `rate` percent (only at a check), and a finished layer ignores the finger.

#include "TeaserLevelFixture.h"
#include "engine/render/RawImage.h"
#include "engine/render/WritableTexture.h"
#include "engine/scene/Node.h"
#include "modes/teaser/EraseMask.h"

namespace teasertest {
namespace {

class EraseMaskTest : public TeaserLevelFixture {
 protected:
  // A 100 x 100 picture, opaque or with its right half clear, on a widget of the same size.
  pellumo::EraseMask* Mask(bool halfClear = false) {
    Json mask = {{"name", "mask"},
                 {"rect", {{"pos", {0, 0}}, {"size", {100, 100}}}},
                 {"components",
                  {{{"type", "RawImage"}, {"writable", true}, {"writableSize", {100, 100}}, {"writableFill", "#806040FF"}},
                   {{"type", "EraseMask"}, {"brushSize", 5}, {"rate", 90}}}}};
    Level({mask}, {{{"type", "BaseTeaserTopic"}, {"answers", "none"}}});
    auto* m = Find("mask")->GetComponent<pellumo::EraseMask>();
    if (halfClear) {
      auto& pixels = m->myTex->pixels();
      for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 100; ++x) pixels.Set(x, y, {0, 0, 0, 0});
    }
    m->eraserEndEvent = [this](pellumo::EraseMask* done) { finished_.push_back(done); };
    return m;
  }
  // Rubs rows of the widget (local y from `fromY` up to `toY`) across its whole width.
  void Rub(pellumo::EraseMask* m, float fromY, float toY) {
    engine::Node* n = Find("mask");
    for (float y = fromY; y <= toY; y += 4)
      for (float x = -48; x <= 48; x += 4) m->ScratchAt(n->TransformPoint({x, y}));
  }
  std::vector<pellumo::EraseMask*> finished_;
};

TEST_F(EraseMaskTest, FinishesAtTheFirstCheckAfterNinetyPercentAndIgnoresLaterScratches) {
  pellumo::EraseMask* m = Mask();
  EXPECT_EQ(m->maxColorA, 10000);
  Rub(m, -48, 48);
  EXPECT_GE(m->colorA, 9000);
  EXPECT_FALSE(m->isEndEraser) << "finished only by a progress check";
  EXPECT_TRUE(m->isStartEraser);
  RunSeconds(0.25f);
  ASSERT_TRUE(m->isEndEraser);
  EXPECT_GE(m->fate, 90);
  EXPECT_FALSE(Find("mask")->activeSelf()) << "a finished layer hides";
  ASSERT_EQ(finished_.size(), 1u);
  EXPECT_EQ(finished_[0], m);

  const float cleared = m->colorA;
  Rub(m, -48, 48);
  RunSeconds(0.5f);
  EXPECT_EQ(m->colorA, cleared);
  EXPECT_EQ(finished_.size(), 1u) << "the end is reported once";
}

TEST_F(EraseMaskTest, BelowTheRateItKeepsCheckingAndFinishesWhenTheRestIsRubbed) {
  pellumo::EraseMask* m = Mask();
  Rub(m, -48, 20);  // about seventy percent
  RunSeconds(0.6f);
  EXPECT_FALSE(m->isEndEraser);
  EXPECT_LT(m->fate, 90);
  EXPECT_GT(m->fate, 50);
  Rub(m, 20, 48);
  RunSeconds(0.25f);
  EXPECT_TRUE(m->isEndEraser);
  EXPECT_EQ(finished_.size(), 1u);
}

TEST_F(EraseMaskTest, APictureHalfClearCanNeverBeFinished) {
  pellumo::EraseMask* m = Mask(true);
  Rub(m, -48, 48);
  RunSeconds(0.5f);
  EXPECT_FALSE(m->isEndEraser);
  EXPECT_LE(m->fate, 50) << "clear pixels of the picture are not counted as rubbed";
  // The rubbed pixels are clear now: the left half's centre, in the picture's rows and columns.
  EXPECT_EQ(m->myTex->GetPixel(25, 50).a, 0);
}

}  // namespace
}  // namespace teasertest
