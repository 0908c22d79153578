// The level building blocks configured in templates: tap choice, number and text entry, pinch
// zoom, shake, delayed right, watched position, named contact and retry reset, each judging
// through the level as a player would meet it.

#include "TeaserLevelFixture.h"
#include "core/boot/Debug.h"
#include "core/panels/ModuleManager.h"
#include "core/widgets/UIEventListener.h"
#include "engine/scene/Node.h"
#include "engine/testing/RecordedSteps.h"
#include "engine/widgets/InputField.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/blocks/TeaserEntry.h"
#include "modes/teaser/blocks/TeaserNamedContact.h"
#include "modes/teaser/blocks/TeaserRetryReset.h"

namespace teasertest {
namespace {

using pellumo::TeaserStatus;

// The node must be called inputField, because Type and FieldText look it up by that name and the
// entry blocks are configured with it.
Json Field(engine::Vec2 pos) {
  return {{"name", "inputField"},
          {"rect", {{"pos", {pos.x, pos.y}}, {"size", {400, 80}}}},
          {"components", {{{"type", "Image"}, {"sprite", "Texture/input_bg"}, {"imageType", "sliced"}}, {{"type", "InputField"}}}},
          {"children", {{{"name", "Text"}, {"rect", {{"anchor", "stretch"}}}, {"components", {{{"type", "Text"}, {"fontSize", 30}}}}}}}};
}

Json ConfirmButton() {
  return {{"name", "confirmBtn"},
          {"rect", {{"pos", {0, -200}}, {"size", {220, 96}}}},
          {"components", {{{"type", "Image"}, {"sprite", "Texture/btn_green"}}, {{"type", "Button"}}}}};
}

// A bare picture with no behaviour of its own; a block that names it, or a listener the test adds,
// makes it respond.
Json Tile(const std::string& name, engine::Vec2 pos) {
  return {{"name", name},
          {"rect", {{"pos", {pos.x, pos.y}}, {"size", {120, 120}}}},
          {"components", {{{"type", "Image"}, {"sprite", "Texture/white"}}}}};
}

// Each test builds a small level from JSON, nodes first and then the components of the level's
// root, drives it with simulated input and reads the verdict from the topic, the wrong counter and
// the marks. Tests that build several levels destroy each one before the next, so that a path
// cannot find a node of the old level.
class TeaserBlocksTest : public TeaserLevelFixture {
 protected:
  // Fails the test when the tap does not reach the object. Tests that expect a blocked tap call
  // the driver directly and look at its result.
  void Tap(const std::string& name) {
    auto tapped = driver().Tap(Path(name));
    ASSERT_TRUE(tapped) << tapped.error().message;
  }
  void Type(const std::string& text) {
    auto typed = driver().TypeText(Path("inputField"), text);
    ASSERT_TRUE(typed) << typed.error().message;
  }
  std::string FieldText() { return Find("inputField")->GetComponent<engine::InputField>()->text(); }
  // A missing mark gives a position far outside the level, so a comparison fails with readable
  // numbers instead of reading through a null node.
  engine::Vec2 MarkAt(const std::string& mark) {
    engine::Node* n = driver().Find(Path(mark));
    return n ? n->anchoredPosition() : engine::Vec2{-9999, -9999};
  }
  // A frame is run after the call, before the test goes on or builds another level.
  void Destroy() {
    driver().Find(kLevel)->Destroy();
    RunFrames(1);
  }
};

TEST_F(TeaserBlocksTest, NumberEntryJudgesWholeNumbersAndLeavesAnythingElseAlone) {
  enum Verdict { kRight, kWrong, kNone };
  // Spaces around the number, a plus sign and leading zeros are accepted, so " 11 ", "+11" and
  // "011" all equal 11. 12 and -11 are whole numbers but not the answer: they are judged wrong and
  // the field is emptied. Text that is no whole number, or one with twenty digits that overflows,
  // is not judged and stays in the field.
  const struct {
    const char* typed;
    Verdict verdict;
    const char* fieldAfter;
  } cases[] = {
      {"11", kRight, "11"},        {" 11 ", kRight, " 11 "},   {"+11", kRight, "+11"}, {"011", kRight, "011"},
      {"12", kWrong, ""},          {"-11", kWrong, ""},        {"1a", kNone, "1a"},    {"", kNone, ""},
      {"   ", kNone, "   "},       {"+-11", kNone, "+-11"},    {"11.0", kNone, "11.0"},
      {"99999999999999999999", kNone, "99999999999999999999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    Level({Field({0, 0}), ConfirmButton()},
          {{{"type", "TeaserNumberEntry"}, {"inputField", "inputField"}, {"confirmBtn", "confirmBtn"}, {"answer", 11}}});
    // The counter belongs to the fixture and would carry over from the previous case, while the
    // topic is new with each level.
    wrongs_ = 0;
    // The empty case leaves the field untouched, so it tests confirming without any input.
    if (*c.typed) Type(c.typed);
    Tap("confirmBtn");
    EXPECT_EQ(topic_->solved(), c.verdict == kRight);
    EXPECT_EQ(wrongs_, c.verdict == kWrong ? 1 : 0);
    // Both kinds are added up, so a right and a wrong mark shown together would fail as well.
    EXPECT_EQ(Marks("TeaserRight") + Marks("TeaserWrong"), c.verdict == kNone ? 0 : 1) << "a mark only when judged";
    if (c.verdict != kNone) {
      const engine::Vec2 at = MarkAt(c.verdict == kRight ? "TeaserRight" : "TeaserWrong");
      EXPECT_EQ(at.x, 0);
      EXPECT_EQ(at.y, 0);
    }
    EXPECT_EQ(FieldText(), c.fieldAfter);
    Destroy();
  }
  // Tabs and line breaks are skipped like spaces, and the minus sign is kept.
  EXPECT_EQ(pellumo::TeaserNumberEntry::ParseInteger("\t-7\n"), -7);
}

TEST_F(TeaserBlocksTest, TextEntryComparesExactlyAndMarksWhereItIsTold) {
  Level({Field({100, 50}), ConfirmButton()},
        {{{"type", "TeaserTextEntry"}, {"inputField", "inputField"}, {"confirmBtn", "confirmBtn"}, {"answer", "Abc"},
          {"markAt", "field"}}});
  // Case and a trailing space both matter: unlike the number entry, this one does not trim what
  // was typed.
  for (const char* wrong : {"abc", "Abc ", "ABC"}) {
    Type(std::string(wrong));
    Tap("confirmBtn");
    EXPECT_EQ(FieldText(), wrong) << "the field keeps what was typed";
    // This level does not ask for clearing on a wrong answer, so the field is emptied by hand and
    // each attempt starts afresh.
    driver().Find(Path("inputField"))->GetComponent<engine::InputField>()->SetText("");
  }
  EXPECT_EQ(wrongs_, 3);
  EXPECT_FALSE(topic_->solved());
  Type("Abc");
  Tap("confirmBtn");
  EXPECT_TRUE(topic_->solved());
  EXPECT_EQ(MarkAt("TeaserRight").x, 100);
  EXPECT_EQ(MarkAt("TeaserRight").y, 50);
  Destroy();

  // Marked where the field started, after a level moved it; and cleared when told so.
  Level({Field({-100, 0}), ConfirmButton()},
        {{{"type", "TeaserTextEntry"}, {"inputField", "inputField"}, {"confirmBtn", "confirmBtn"}, {"answer", "?"},
          {"markAt", "fieldStart"}, {"clearOnWrong", true}}});
  // Only the height changes, from 0 to 300. The mark is expected at height 0, which shows that the
  // block noted the starting place before the move.
  Find("inputField")->SetAnchoredPosition({-100, 300});
  Type("!");
  Tap("confirmBtn");
  EXPECT_EQ(FieldText(), "");
  EXPECT_EQ(MarkAt("TeaserWrong").x, -100);
  EXPECT_EQ(MarkAt("TeaserWrong").y, 0);
}

TEST_F(TeaserBlocksTest, TapChoiceIsRightOnItsTargetAndWrongOnTheRest) {
  Level({Tile("square", {-200, 0}), Tile("circle", {0, 0}), Tile("star", {200, 0})},
        {{{"type", "TeaserTapChoice"}, {"choices", {"square", "circle", "star"}}, {"targetName", "circle"}}});
  // The wrong choices come first, because once the level is solved they no longer count.
  Tap("star");
  Tap("square");
  EXPECT_EQ(wrongs_, 2);
  EXPECT_EQ(Judgements("2"), 2);
  Tap("circle");
  EXPECT_TRUE(topic_->solved());
  EXPECT_EQ(MarkAt("TeaserRight").x, 0);
  // Marks of the earlier wrong tries may still be showing, so the number is compared with this one
  // rather than with 0.
  const int marks = Marks("TeaserWrong");
  Tap("star");
  EXPECT_EQ(wrongs_, 2) << "a wrong try after the level was solved does nothing";
  EXPECT_EQ(Marks("TeaserWrong"), marks);
  EXPECT_EQ(Judgements("2"), 2);
}

TEST_F(TeaserBlocksTest, PinchZoomStepsBetweenItsBoundsAndCanSolveAtTheTop) {
  Level({Tile("target", {0, 0})},
        {{{"type", "TeaserPinchZoom"}, {"target", "target"}, {"min", 0.25}, {"max", 1.0}, {"start", 0.5}, {"rightAtMax", true}}});
  auto zoom = [&] { return Find("target")->localScale().x; };
  driver().Pinch({0, 0}, 100, 300, 10);  // ten frames of spreading
  // Ten frames change the scale from 0.5 to 0.7, which is 0.02 a frame.
  EXPECT_NEAR(zoom(), 0.7f, 1e-4f);
  driver().Pinch({0, 0}, 300, 100, 10);  // ten of pinching, the first compared with where the fingers went down
  EXPECT_NEAR(zoom(), 0.5f, 1e-4f);
  // At 0.02 a frame, thirty frames would take off 0.6, more than the scale has; the bound of 0.25
  // is reached at the thirteenth.
  driver().Pinch({0, 0}, 300, 60, 30);
  EXPECT_NEAR(zoom(), 0.25f, 1e-4f) << "held at the minimum";
  EXPECT_FALSE(topic_->solved());
  // From 0.25, fifty frames would add 1.0 and end at 1.25, so the last frames push against the
  // upper bound and the scale stays at 1.0.
  driver().Pinch({0, 0}, 60, 600, 50);
  EXPECT_NEAR(zoom(), 1.0f, 1e-4f) << "held at the maximum";
  EXPECT_TRUE(topic_->solved()) << "reaching the maximum is right";
}

TEST_F(TeaserBlocksTest, AShakeSolvesTheLevelOnceAndAShakeBlockCanJustListen) {
  Level({Tile("jar", {120, 80})}, {{{"type", "TeaserShake"}, {"markAt", "jar"}}});
  EXPECT_FALSE(topic_->solved());
  driver().Shake();
  EXPECT_TRUE(topic_->solved()) << "the block brought its own shake detector";
  EXPECT_EQ(MarkAt("TeaserRight").x, 120);
  EXPECT_EQ(MarkAt("TeaserRight").y, 80);
  Destroy();

  // With `solve` off the block leaves the judgement to others. The level needs no objects, since
  // nothing is marked.
  Level({}, {{{"type", "TeaserShake"}, {"solve", false}}});
  driver().Shake();
  EXPECT_FALSE(topic_->solved());
  // The count runs on over both levels: one shake in the first and one in this.
  EXPECT_EQ(shakes_, 2);
}

TEST_F(TeaserBlocksTest, DelayedRightBlocksInputAndJudgesHalfASecondLater) {
  // Stretched over its parent and fully transparent, the blocker stops taps without being seen. It
  // starts inactive and the block switches it on.
  Json mask = {{"name", "maskGO"}, {"active", false}, {"rect", {{"anchor", "stretch"}}},
               {"components", {{{"type", "Image"}, {"sprite", "Texture/white"}, {"color", "#FFFFFF00"}}}}};
  Level({Piece("juice", {0, -200}, {{"level", 13}}), Piece("cup", {200, -200}, {{"isRight", false}}), mask},
        {{{"type", "BaseTeaserTopic"}, {"answers", "delayedRight"}}, {{"type", "TeaserDelayedRight"}, {"maskGO", "maskGO"}}});
  ASSERT_TRUE(driver().Tap(Path("cup")));
  EXPECT_EQ(Marks("TeaserWrong"), 1) << "a wrong report is wrong at once";
  ASSERT_TRUE(driver().Drag(Path("juice"), {-150, 100}));
  EXPECT_TRUE(Find("maskGO")->activeSelf()) << "the blocker is up";
  // The same tap on the cup succeeded above, so it is the blocker that makes it fail now.
  EXPECT_FALSE(driver().Tap(Path("cup"))) << "nothing below the blocker can be tapped";
  // The two waits lie on either side of the half second: 0.4 seconds is too early and 0.6 is past
  // it.
  RunSeconds(0.4f);
  EXPECT_FALSE(topic_->solved());
  RunSeconds(0.2f);
  EXPECT_TRUE(topic_->solved());
  // The mark stands where the piece was dropped, not where it started.
  EXPECT_EQ(MarkAt("TeaserRight").x, -150);
  EXPECT_EQ(MarkAt("TeaserRight").y, 100);
  Destroy();

  // A level gone before its delay ends judges nothing.
  Level({Piece("juice", {0, -200}, {{"level", 13}}), mask},
        {{{"type", "BaseTeaserTopic"}, {"answers", "delayedRight"}}, {{"type", "TeaserDelayedRight"}, {"maskGO", "maskGO"}}});
  ASSERT_TRUE(driver().Drag(Path("juice"), {-150, 100}));
  // Taken after the drop, while the judgement is still pending, so any right report that came
  // later would show as a difference.
  const int before = Judgements("1");
  Destroy();
  // Three times the delay, so a judgement that outlived its level would have arrived by now.
  RunSeconds(1.5f);
  EXPECT_EQ(Judgements("1"), before);
}

TEST_F(TeaserBlocksTest, AWatchedPositionActsOnceThePieceIsInItsBox) {
  struct Case {
    const char* what;
    bool inclusive;
    engine::Vec2 at;
    bool entered;
  };
  // The box is given as left, bottom, right, top: x from -110 to -20 and y from 440 to 490. The
  // point (-20, 490) is its upper right corner, so it depends on both upper bounds, and (-19, 470)
  // is one unit too far right.
  const Case cases[] = {
      {"inside", true, {-60, 460}, true},
      {"on the edge, bounds included", true, {-20, 490}, true},
      {"on the edge, bounds left out", false, {-20, 490}, false},
      {"just outside", true, {-19, 470}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Level({Piece("biscuit", {0, -200}, {})},
          {{{"type", "TeaserWatchedPosition"}, {"piece", "biscuit"}, {"box", {-110, 440, -20, 490}},
            {"inclusive", c.inclusive}, {"freeze", true}, {"placeAt", {-65, 465}}, {"solve", true}}});
    // The position is set directly, without a drag, so the block has to notice it by watching the
    // piece and not through drag events.
    Find("biscuit")->SetAnchoredPosition(c.at);  // however it got there
    RunFrames(1);
    EXPECT_EQ(topic_->solved(), c.entered);
    auto* piece = Find("biscuit")->GetComponent<pellumo::TeaserDragUI>();
    EXPECT_EQ(piece->IsEnableDrag(), !c.entered);
    if (c.entered) {
      // The piece moves from wherever it entered to `placeAt`, here the middle of the box: (-110 -
      // 20) / 2 = -65 and (440 + 490) / 2 = 465.
      EXPECT_EQ(Anchored("biscuit").x, -65);
      EXPECT_EQ(Anchored("biscuit").y, 465);
    }
    Destroy();
  }
  // Dragged in by the player.
  Level({Piece("biscuit", {0, -200}, {})},
        {{{"type", "TeaserWatchedPosition"}, {"piece", "biscuit"}, {"box", {-110, 440, -20, 490}}, {"solve", true}}});
  // This level sets neither `freeze` nor `placeAt`, so it checks the solving alone.
  ASSERT_TRUE(driver().Drag(Path("biscuit"), {-70, 450}));
  EXPECT_TRUE(topic_->solved());
}

TEST_F(TeaserBlocksTest, ANamedContactMatchesTheNamesTheWayItIsTold) {
  Level({Piece("blue", {-200, 0}, {}), Piece("yellow", {200, 0}, {}), Piece("red", {0, -300}, {})},
        {{{"type", "TeaserNamedContact"}, {"piece", "blue"}, {"touched", "yellow"}, {"freeze", true}, {"solve", true}}});
  ASSERT_TRUE(driver().Drag(Path("red"), {200, 0}));
  EXPECT_FALSE(topic_->solved()) << "red touching yellow is not the contact";
  // Red is moved away again, so that yellow's drag starts without it and the next contact is
  // between yellow and blue.
  ASSERT_TRUE(driver().Drag(Path("red"), {0, -300}));
  // Yellow dragged onto blue: both pieces report the touch; blue's report (blue touching yellow)
  // is the one that matches.
  ASSERT_TRUE(driver().Drag(Path("yellow"), {-200, 0}));
  EXPECT_TRUE(topic_->solved());
  EXPECT_FALSE(Find("blue")->GetComponent<pellumo::TeaserDragUI>()->IsEnableDrag()) << "the touching piece is frozen";
  EXPECT_TRUE(Find("yellow")->GetComponent<pellumo::TeaserDragUI>()->IsEnableDrag());
  EXPECT_EQ(MarkAt("TeaserRight").x, -200);

  auto* contact = driver().Find(kLevel)->GetComponent<pellumo::TeaserNamedContact>();
  // Without `either` the order counts: blue touching yellow matches, yellow touching blue does
  // not. With it both orders match, but the names must still fit, so red does not. An empty name
  // in the report matches nothing in particular.
  const struct {
    const char* piece;
    const char* touched;
    bool either;
    bool matches;
  } cases[] = {{"blue", "yellow", false, true},  {"yellow", "blue", false, false}, {"yellow", "blue", true, true},
               {"blue", "red", true, false},     {"blue", "", false, false}};
  for (const auto& c : cases) {
    contact->either = c.either;
    EXPECT_EQ(contact->Matches(c.piece, c.touched), c.matches) << c.piece << " touching " << c.touched;
  }
  // An empty name in the configuration acts as a wildcard, while the last case above had the empty
  // name in the report. `either` is still false from that case, so the wildcard works without it.
  contact->touched = "";
  EXPECT_TRUE(contact->Matches("blue", "anything")) << "an empty name matches anything";
}

TEST_F(TeaserBlocksTest, ARetryResetPutsTheLevelBackInsteadOfMarkingIt) {
  for (bool showWrong : {false, true}) {
    SCOPED_TRACE(showWrong ? "showing the wrong try" : "silent");
    Level({Piece("right", {-200, 0}, {{"isRight", true}}), Piece("wrong", {200, 0}, {})},
          {{{"type", "BaseTeaserTopic"}}, {{"type", "TeaserRetryReset"}, {"seconds", 1}, {"showWrong", showWrong}}});
    auto* reset = driver().Find(kLevel)->GetComponent<pellumo::TeaserRetryReset>();
    int resets = 0;
    pellumo::ListenerSet listening;
    // The handler refers to the local counter of this pass, so the connection is released before
    // the level is destroyed and the counter goes out of scope.
    listening.Connect(reset->onReset, [&] { ++resets; });
    wrongs_ = 0;
    // The judgement count runs on over both passes, so only its growth is compared.
    const int reported = Judgements("2");
    ASSERT_TRUE(driver().Tap(Path("wrong")));
    EXPECT_EQ(topic_->status, TeaserStatus::DONE) << "no input while it resets";
    EXPECT_EQ(wrongs_, showWrong ? 1 : 0);
    EXPECT_EQ(Marks("TeaserWrong"), showWrong ? 1 : 0);
    EXPECT_EQ(Judgements("2") - reported, showWrong ? 1 : 0);
    // The tap itself reaches the piece, so the driver reports success; the level ignores it
    // because its status is not READY.
    ASSERT_TRUE(driver().Tap(Path("right")));
    EXPECT_FALSE(topic_->solved()) << "taps during the reset do nothing";
    // The reset is set to one second: nothing may happen after 0.9 seconds, and it must have
    // happened after 1.1.
    RunSeconds(0.9f);
    EXPECT_EQ(resets, 0);
    RunSeconds(0.2f);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(topic_->status, TeaserStatus::READY);
    ASSERT_TRUE(driver().Tap(Path("right")));
    EXPECT_TRUE(topic_->solved());
    listening.Release();
    Destroy();
    // The dialog has to be gone before the second pass builds its level, and the last wait gives
    // it time to close.
    RunSeconds(1);  // the result dialog of the solved level comes, and is closed
    pellumo::ModuleManager::Instance().Hide(pellumo::ModuleType::TeaserResultPanel);
    RunSeconds(0.5f);
  }
}

TEST_F(TeaserBlocksTest, TapListenersHearTwoFingersHeldAtOnce) {
  // What the "hold both" levels rest on: the second finger held on one object while the first
  // presses the other, each object's listener hearing its own finger.
  Level({Tile("mom", {-200, 0}), Tile("girl", {200, 0})}, {{{"type", "BaseTeaserTopic"}, {"answers", "none"}}});
  auto* mom = Find("mom")->AddComponent<pellumo::UIEventListener>();
  auto* girl = Find("girl")->AddComponent<pellumo::UIEventListener>();
  bool bothDown = false;
  pellumo::ListenerSet listening;
  // Both flags are sampled at the moment the second finger goes down; once the play has ended both
  // fingers are up and the overlap could no longer be seen.
  listening.Connect(girl->OnMouseDown, [&](engine::Node*) { bothDown = mom->isMouseDown && girl->isMouseDown; });
  // A held finger stays down while the following steps run, so the press on the girl happens with
  // the mom still held.
  auto steps = engine::RecordedSteps::Parse(Json::parse(R"([{"hold": "mom"}, {"press": "girl", "seconds": 0.3}])"), "hold both");
  ASSERT_TRUE(steps.value().Play(driver(), kLevel));
  EXPECT_TRUE(bothDown);
  EXPECT_FALSE(mom->isMouseDown) << "the held finger is lifted at the end of the play";
  EXPECT_FALSE(girl->isMouseDown);
}

}  // namespace
}  // namespace teasertest
