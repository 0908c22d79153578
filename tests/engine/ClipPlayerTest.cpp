/*
 * Checks keyframe animation at two levels: ClipSet parsing and AnimationClip sampling as plain
 * calculations, then ClipPlayer moving real nodes frame by frame. Parsed JSON becomes tracks,
 * whose keys are resolved to concrete values, such as a node's rest place, before they are sampled
 * at a time. The player tests advance time with Frames, at 0.25 s a frame, and read the result
 * from the nodes and from the completion callback. Because 0.25 is exact in binary, many positions
 * can be compared with plain equality.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessEngineTest.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"

using engine::AnimationClip;
using engine::ClipPlayer;
using engine::ClipSet;
using engine::Vec2;
using Json = nlohmann::json;

namespace {

// Wraps one track in the smallest document the parser takes, so a test gets a track that went
// through the real parsing. It is returned by value and so does not depend on the parsed set,
// which ends with this function.
AnimationClip::Track TrackOf(const Json& j) {
  auto parsed = ClipSet::Parse(Json{{"clips", {{"c", {{"tracks", Json::array({j})}}}}}}, "test");
  EXPECT_TRUE(parsed) << (parsed ? "" : parsed.error().message);
  return parsed.value()->Find("c")->tracks.at(0);
}

// The easing named on a key shapes the segment that arrives at it. At 2.5 s node 0 is halfway from
// key 2 to key 3, InQuad makes that 0.25, and x is 100 + (10 - 100) * 0.25 = 77.5. The stagger is
// taken off the time by node index, so node 1 at 2.0 s samples the track at 1.5 s.
TEST(AnimationClipTest, SamplesHoldTheEndsEaseTheSegmentAndStaggerNodes) {
  const AnimationClip::Track track = TrackOf(
      {{"nodes", {"a", "b"}}, {"property", "position"}, {"stagger", 0.5},
       {"keys", {{1, {0, 0}}, {2, {100, -50}}, {3, "rest", "InQuad"}}}});
  const Vec2 rest{10, 20};
  struct Case {
    size_t index;
    float seconds;
    Vec2 expected;
  } cases[] = {
      {0, 0.0f, {0, 0}},        // before the first key: its value
      {0, 1.5f, {50, -25}},     // linear halfway
      {0, 2.5f, {77.5f, -32.5f}}, // in-quad: a quarter of the way from (100, -50) to rest
      {0, 9.0f, rest},          // after the last key: rest
      {1, 1.5f, {0, 0}},        // node 1 starts half a second later
      {1, 2.0f, {50, -25}},
  };
  for (const auto& c : cases) {
    const Vec2 v = AnimationClip::Sample(track, c.index, c.seconds, AnimationClip::ResolveKeys(track, rest, {}));
    EXPECT_NEAR(v.x, c.expected.x, 1e-4) << "node " << c.index << " at " << c.seconds;
    EXPECT_NEAR(v.y, c.expected.y, 1e-4) << "node " << c.index << " at " << c.seconds;
  }
}

TEST(AnimationClipTest, DurationIsTheLastKeyOfTheLastStaggeredNode) {
  auto parsed = ClipSet::Parse(
      {{"clips",
        {{"burst", {{"tracks", {{{"nodes", {"a", "b", "c"}}, {"property", "alpha"}, {"stagger", 0.25},
                                 {"keys", {{0, 0}, {1, 1}}}}}}}},
         {"long", {{"duration", 4}, {"tracks", Json::array()}}}}}},
      "test");
  ASSERT_TRUE(parsed) << parsed.error().message;
  // The last key is at 1 s and the third node starts 2 * 0.25 s late, which gives 1.5. The clip
  // below has no tracks, so its length comes from the stated duration alone.
  EXPECT_FLOAT_EQ(parsed.value()->Find("burst")->duration, 1.5f);
  EXPECT_FLOAT_EQ(parsed.value()->Find("long")->duration, 4.0f);
  EXPECT_EQ(parsed.value()->Find("other"), nullptr);
}

TEST(AnimationClipTest, FaultsNameTheJsonPath) {
  // Puts the track under clip "c" at index 0, which is why the expected paths of these cases begin
  // with $.clips.c.tracks[0].
  auto track = [](Json t) { return Json{{"clips", {{"c", {{"tracks", Json::array({t})}}}}}}; };
  struct Case {
    Json json;
    std::string where;
  } cases[] = {
      {Json::object(), "$"},
      {track({{"nodes", {"a"}}, {"property", "colour"}, {"keys", {{0, 1}}}}), "$.clips.c.tracks[0].property"},
      {track({{"nodes", {"a"}}, {"property", "alpha"}, {"keys", {{1, 1}, {0, 0}}}}), "$.clips.c.tracks[0].keys[1]"},
      {track({{"nodes", {"a"}}, {"property", "alpha"}, {"keys", {{0, 1, "Wobbly"}}}}),
       "$.clips.c.tracks[0].keys[0][2]"},
      {track({{"nodes", {"a"}}, {"property", "position"}, {"keys", {{0, 1}}}}), "$.clips.c.tracks[0].keys[0][1]"},
      {track({{"nodes", Json::array()}, {"property", "alpha"}, {"keys", {{0, 1}}}}), "$.clips.c.tracks[0].nodes"},
      {track({{"nodes", {"a"}}, {"property", "alpha"}, {"keys", {{0, 1}}}, {"speed", 2}}),
       "$.clips.c.tracks[0].speed"},
      {Json{{"clips", {{"c", {{"duration", 0.5}, {"tracks", {{{"nodes", {"a"}}, {"property", "alpha"},
                                                              {"keys", {{0, 1}, {1, 0}}}}}}}}}}},
       "$.clips.c.duration"},
  };
  for (const auto& c : cases) {
    auto parsed = ClipSet::Parse(c.json, "clips.json");
    ASSERT_FALSE(parsed) << c.json.dump();
    // The colon after the path makes the match exact at its end: a fault reported at keys[0][2]
    // would not satisfy a case expecting keys[0]. The wording after it is left free.
    EXPECT_NE(parsed.error().message.find("clips.json: " + c.where + ":"), std::string::npos)
        << parsed.error().message;
  }
}

// A player with two clips on a small tree: "fly" moves and fades a sprite inside "FlyRoot",
// "spin" turns another inside "SpinRoot".
class ClipPlayerTest : public enginetest::HeadlessEngineTest {
 protected:
  // The coin's place of (30, 40) is set before the clips are handed over, and it is the value
  // "rest" stands for in them. A third clip, "home", goes from that place to wherever the Target
  // node is. If the parse assertion fails here, GoogleTest does not run the test body.
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    host_ = NewNode("Reward");
    Node* flyRoot = host_->CreateChild("FlyRoot");
    sprite_ = flyRoot->CreateChild("Coin");
    sprite_->AddComponent<engine::Image>();
    sprite_->SetAnchoredPosition({30, 40});
    group_ = flyRoot->AddComponent<engine::CanvasGroup>();
    target_ = flyRoot->CreateChild("Target");
    spinner_ = host_->CreateChild("SpinRoot")->CreateChild("Star");
    player_ = host_->AddComponent<ClipPlayer>();
    auto clips = ClipSet::Parse(
        {{"clips",
          {{"fly", {{"root", "FlyRoot"},
                    {"tracks", {{{"nodes", {"FlyRoot/Coin"}}, {"property", "position"},
                                 {"keys", {{0, {0, 0}}, {1, "rest"}, {2, {0, 500}}}}},
                                {{"nodes", {"FlyRoot"}}, {"property", "alpha"}, {"keys", {{1, 1}, {2, 0}}}}}}}},
           {"home", {{"root", "FlyRoot"},
                     {"tracks", {{{"nodes", {"FlyRoot/Coin"}}, {"property", "position"},
                                  {"keys", {{0, "rest"}, {1, "@FlyRoot/Target", "InQuad"}}}}}}}},
           {"spin", {{"root", "SpinRoot"},
                     {"tracks", {{{"nodes", {"SpinRoot/Star"}}, {"property", "rotation"},
                                  {"keys", {{0, 0}, {1, 360}}}}}}}}}}},
        "test");
    ASSERT_TRUE(clips) << clips.error().message;
    player_->SetClips(clips.value());
    player_->onComplete.Add([this](std::string name) { completed_.push_back(name); });
    Frames(1);
  }
  using Node = engine::Node;

  Node* host_ = nullptr;
  Node* sprite_ = nullptr;
  Node* spinner_ = nullptr;
  Node* target_ = nullptr;
  engine::CanvasGroup* group_ = nullptr;
  ClipPlayer* player_ = nullptr;
  std::vector<std::string> completed_;
};

TEST_F(ClipPlayerTest, PlaysOnceThroughItsKeysAndCompletesOnceAtTheEnd) {
  ASSERT_TRUE(player_->Play("fly"));
  EXPECT_EQ(sprite_->anchoredPosition(), (Vec2{0, 0})) << "the first key applies at once";
  EXPECT_FALSE(spinner_->parent()->activeSelf()) << "another clip's root is hidden";
  Frames(2);  // 0.5 s
  EXPECT_EQ(sprite_->anchoredPosition(), (Vec2{15, 20}));
  Frames(2);  // 1 s: the template's own place
  EXPECT_EQ(sprite_->anchoredPosition(), (Vec2{30, 40}));
  EXPECT_FLOAT_EQ(group_->alpha(), 1);
  // The fade runs from 1 at 1 s to 0 at 2 s, so 1.75 s leaves 0.25. This is the last frame before
  // the end, which makes it the closest check that completion does not come early.
  Frames(3);  // 1.75 s
  EXPECT_TRUE(completed_.empty());
  EXPECT_FLOAT_EQ(group_->alpha(), 0.25f);
  Frames(1);  // 2 s
  EXPECT_EQ(completed_, std::vector<std::string>{"fly"});
  EXPECT_FALSE(player_->isPlaying());
  EXPECT_EQ(sprite_->anchoredPosition(), (Vec2{0, 500})) << "the last key stays";
  // Another 2 s, as long as the whole clip, would reveal a second completion.
  Frames(8);
  EXPECT_EQ(completed_.size(), 1u);
}

// A frame advances the clip by 0.25 s times both scales, and "spin" lasts 1 s: at 0.5 x 1 each
// frame adds 0.125 s, so the end takes 8 frames. If either scale is 0 the clip never ends, and the
// limit of 40 frames stops the loop. Such a case leaves "spin" unfinished, so the next one relies
// on Play starting it over.
TEST_F(ClipPlayerTest, TimeScalesMultiplyAndZeroStandsStill) {
  struct Case {
    float playerScale;
    float gameScale;
    int framesToEnd;  // of 0.25 s real time; 0: never within 40 frames
  } cases[] = {{1, 1, 4}, {0.5f, 1, 8}, {2, 1, 2}, {1, 0.5f, 8}, {1, 0, 0}, {0, 1, 0}};
  for (const auto& c : cases) {
    completed_.clear();
    player_->SetTimeScale(c.playerScale);
    Clock().timeScale = c.gameScale;
    ASSERT_TRUE(player_->Play("spin"));
    int frames = 0;
    while (completed_.empty() && frames < 40) {
      Frames(1);
      ++frames;
    }
    EXPECT_EQ(completed_.empty() ? 0 : frames, c.framesToEnd) << c.playerScale << " x " << c.gameScale;
  }
  Clock().timeScale = 1;
}

TEST_F(ClipPlayerTest, AReplayStartsFromTheTemplateAndAnotherPlayReplacesWithoutCompleting) {
  ASSERT_TRUE(player_->Play("fly"));
  // The first run leaves the coin at (0, 500). Had the replay taken its rest from there, the check
  // at 1 s would find that place instead of (30, 40).
  Frames(8);
  ASSERT_EQ(completed_.size(), 1u);
  ASSERT_TRUE(player_->Play("fly"));
  Frames(4);
  EXPECT_EQ(sprite_->anchoredPosition(), (Vec2{30, 40})) << "rest is the template's place, not the last end";

  ASSERT_TRUE(player_->Play("spin"));
  EXPECT_TRUE(spinner_->parent()->activeSelf());
  EXPECT_FALSE(sprite_->parent()->activeSelf());
  Frames(2);
  EXPECT_FLOAT_EQ(spinner_->localRotation(), 180);
  Frames(2);
  EXPECT_EQ(completed_, (std::vector<std::string>{"fly", "spin"})) << "the replaced fly never completed";
}

TEST_F(ClipPlayerTest, ReferencedValuesAreReadEachTimeTheClipStarts) {
  for (Vec2 target : {Vec2{200, -100}, Vec2{-50, 60}}) {
    target_->SetAnchoredPosition(target);
    ASSERT_TRUE(player_->Play("home"));
    EXPECT_EQ(sprite_->anchoredPosition(), (Vec2{30, 40}));
    Frames(2);
    // Half of the 1 s segment eased by InQuad is a quarter of the way. For the target (200, -100)
    // that is (72.5, 5), and for (-50, 60) it is (10, 45). The second pass would miss its values
    // if the target had been read only once.
    const Vec2 quarter = Vec2::Lerp({30, 40}, target, 0.25f);
    EXPECT_NEAR(sprite_->anchoredPosition().x, quarter.x, 1e-3);
    EXPECT_NEAR(sprite_->anchoredPosition().y, quarter.y, 1e-3);
    Frames(2);
    EXPECT_EQ(sprite_->anchoredPosition(), target);
  }
}

TEST_F(ClipPlayerTest, LoopingNeverCompletesAndUnknownNamesAreRefused) {
  ASSERT_TRUE(player_->Play("spin", true));
  Frames(10);  // 2.5 turns
  EXPECT_TRUE(completed_.empty());
  EXPECT_TRUE(player_->isPlaying());
  // 2.5 turns are 900 degrees, but each loop starts again from the first key, so the angle is that
  // of half a turn.
  EXPECT_NEAR(spinner_->localRotation(), 180, 1e-3);
  EXPECT_FALSE(player_->Play("dance"));
  EXPECT_EQ(player_->currentClip(), "spin") << "a refused name leaves the clip playing";
}

}  // namespace
