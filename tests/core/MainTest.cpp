/*
 * Exercises the Main object and the timers, action lists and debug log around it, by pressing
 * back, letting frames or seconds pass and then checking counters. Callbacks are handed over as
 * Action values made from an object and a method, and two Actions made from the same pair count as
 * equal; cancelling and timeout replacement rely on that. Hooks on Main::hooks() carry results out
 * to local variables, which the lambdas capture by reference. The remaining tests cover the scene
 * objects found at start and the messages a host sends in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CoreFixture.h"
#include "core/boot/Debug.h"
#include "core/boot/GamesManager.h"
#include "core/panels/PopMessageUtil.h"
#include "core/boot/SetTimeout.h"
#include "engine/base/Log.h"

using pellumo::Action;
using pellumo::Main;

namespace {

class MainTest : public coretest::CoreFixture {};

TEST_F(MainTest, SceneObjectsAreFoundAndTheScoreLabelHidden) {
  Main* main = Main::Instance();
  ASSERT_NE(main, nullptr);
  ASSERT_NE(main->UILayer(), nullptr);
  EXPECT_EQ(main->UILayer()->name(), "UICanvas");
  ASSERT_NE(main->AddScoreGO(), nullptr);
  EXPECT_FALSE(main->AddScoreGO()->activeSelf());
  EXPECT_EQ(main->node()->child(0)->name(), "bg") << "the background draws first";
}

TEST_F(MainTest, BackPressedTwiceWithinTwoSecondsQuits) {
  // Minus one cannot come from a real play time, so a hook that is never called fails the checks
  // at the end.
  float reported = -1;
  Main::hooks().reportUseTime = [&](float ms) { reported = ms; };
  PressBack();
  EXPECT_EQ(Main::Instance()->exitClickCount(), 1);
  EXPECT_EQ(pellumo::PopMessageUtil::Instance().showingCount(), 1u) << "the exit toast";
  // Stays 0.1 s inside the two-second window. The count must still be 1 when the second press
  // arrives, or that press would count as a first one.
  RunSeconds(1.9f);
  EXPECT_FALSE(engine_->quitRequested());
  PressBack();
  EXPECT_TRUE(engine_->quitRequested());
  // playTime is in seconds and the hook gets milliseconds, hence the factor of 1000 and the
  // tolerance of 1 ms for float rounding.
  EXPECT_NEAR(reported, Main::Instance()->playTime() * 1000.0f, 1.0f);
  EXPECT_GT(reported, 1900.0f);
}

TEST_F(MainTest, BackPressesFurtherApartShowTheToastTwiceAndDoNotQuit) {
  PressBack();
  RunSeconds(2.1f);
  EXPECT_EQ(Main::Instance()->exitClickCount(), 0) << "reset two seconds after the first press";
  PressBack();
  EXPECT_FALSE(engine_->quitRequested());
  EXPECT_EQ(Main::Instance()->exitClickCount(), 1);
}

TEST_F(MainTest, RunInNextFrameTwiceRunsTwiceOnceThenNever) {
  int runs = 0;
  struct Counter {
    int* runs;
    void Bump() { ++*runs; }
  } counter{&runs};
  Action bump = Action::Of(&counter, &Counter::Bump);
  Main::Instance()->RunInNextFrame(bump);
  // An equal Action is queued a second time, not merged, so one frame raises the count to 2.
  // SetTimeout::Start behaves differently: there an equal action replaces the pending one.
  Main::Instance()->RunInNextFrame(Action::Of(&counter, &Counter::Bump));
  RunFrames(1);
  EXPECT_EQ(runs, 2);
  RunFrames(3);
  EXPECT_EQ(runs, 2);
}

TEST_F(MainTest, ActionListRemovalTakesTheLastEqualActionAndIgnoresNull) {
  std::string log;
  struct Writer {
    std::string* log;
    void A() { *log += "a"; }
    void B() { *log += "b"; }
  } w{&log};
  Main* main = Main::Instance();
  main->RunInUpdate(Action::Of(&w, &Writer::A));
  main->RunInUpdate(Action::Of(&w, &Writer::B));
  main->RunInUpdate(Action::Of(&w, &Writer::A));
  main->RunInUpdate(nullptr);
  RunFrames(1);
  EXPECT_EQ(log, "aba");
  // A freshly built Action is enough to cancel by. Removing the last match turns a, b, a into a,
  // b; removing the first would leave b, a and log "ba".
  main->CancelRunInUpdate(Action::Of(&w, &Writer::A));
  log.clear();
  RunFrames(1);
  EXPECT_EQ(log, "ab") << "the last a went";
  main->CancelRunInUpdate(Action::Of(&w, &Writer::B));
  main->CancelRunInUpdate(Action::Of(&w, &Writer::B));  // not present: nothing happens
  log.clear();
  RunFrames(1);
  EXPECT_EQ(log, "a");
}

TEST_F(MainTest, TimeoutReplacementClearingAndIntervals) {
  int once = 0, every = 0;
  struct Counters {
    int* once;
    int* every;
    void Once() { ++*once; }
    void Every() { ++*every; }
  } c{&once, &every};
  Action onceAction = Action::Of(&c, &Counters::Once);
  pellumo::SetTimeout::Start(onceAction, 1.0f, true);
  RunSeconds(0.5f);
  // The first timeout was due at 1.0 s. Replaced at 0.5 s, it is now due at 1.5 s, so the count is
  // 0 at 1.2 s and 1 at 1.6 s.
  pellumo::SetTimeout::Start(Action::Of(&c, &Counters::Once), 1.0f, true);  // replaces the first
  RunSeconds(0.7f);
  EXPECT_EQ(once, 0) << "the first timeout was replaced";
  RunSeconds(0.4f);
  EXPECT_EQ(once, 1);
  RunSeconds(2.0f);
  EXPECT_EQ(once, 1) << "a timeout runs once";
  pellumo::SetTimeout::Clear(onceAction);  // nothing pending: nothing happens
  pellumo::SetTimeout::Clear(nullptr);

  pellumo::SetInterval::Start(Action::Of(&c, &Counters::Every), 0.5f, true);
  // Ticks fall at 0.5, 1.0 and 1.5 s, which gives three, with 0.1 s to spare on the last.
  RunSeconds(1.6f);
  EXPECT_EQ(every, 3);
  engine_->time().timeScale = 0;
  RunSeconds(2.0f);
  EXPECT_EQ(every, 3) << "timers stand still at time scale 0";
  // The clock runs again before the final wait, so it is Clear that keeps the count at 3, not the
  // stopped time.
  engine_->time().timeScale = 1;
  pellumo::SetInterval::Clear(Action::Of(&c, &Counters::Every));
  RunSeconds(2.0f);
  EXPECT_EQ(every, 3);
}

TEST_F(MainTest, TimeoutThatRearmsItselfSurvives) {
  int runs = 0;
  struct Rearm {
    int* runs;
    void Fire() {
      // Runs 1 and 2 start the same action again from inside its own callback, and run 3 does not.
      // If the timer removed the fired entry by equality after the callback, it would drop the new
      // one and the count would stop at 1.
      if (++*runs < 3) pellumo::SetTimeout::Start(pellumo::Action::Of(this, &Rearm::Fire), 0.25f, true);
    }
  } r{&runs};
  pellumo::SetTimeout::Start(Action::Of(&r, &Rearm::Fire), 0.25f, true);
  RunSeconds(2.0f);
  EXPECT_EQ(runs, 3);
  EXPECT_FALSE(pellumo::SetTimeout::IsPending(Action::Of(&r, &Rearm::Fire)));
}

TEST_F(MainTest, LogLinesAppearOnlyWithDebugOrTheLogSwitch) {
  std::vector<std::string> lines;
  auto previous = engine::Log::SetSink([&](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });
  pellumo::Debug::Log("hidden");
  pellumo::Debug::LogError("hidden too");
  EXPECT_TRUE(lines.empty());
  pellumo::GamesManager::Instance().IsOpenLog = true;
  pellumo::Debug::Log("shown");
  pellumo::Debug::LogWarning("shown too");
  // The sink captures the local vector, so the previous sink goes back before that vector ends
  // with the test.
  engine::Log::SetSink(previous);
  EXPECT_EQ(lines, (std::vector<std::string>{"shown", "shown too"}));
}

TEST_F(MainTest, ElapsedMillisecondsStopAtTheFirstRead) {
  float first = Main::Instance()->GetElapsedMilliseconds();
  RunFrames(5);
  EXPECT_EQ(Main::Instance()->GetElapsedMilliseconds(), first);
  EXPECT_GE(first, 0.0f);
}

TEST_F(MainTest, HostMessagesReachTheirHandlers) {
  std::string name;
  int result = -1;
  Main::hooks().onAdCallback = [&](const std::string& n, int r) {
    name = n;
    result = r;
  };
  // The message is a name and a number split by a comma; the underscore stays part of the name.
  Main::Instance()->OnAdCallback("PellumoGame_Intquiz,1");
  EXPECT_EQ(name, "PellumoGame_Intquiz");
  EXPECT_EQ(result, 1);
  Main::Instance()->OnAdCallback("PellumoGame_Splash,oops");
  // The first message left 1 here, so 0 proves that the hook ran again for the unreadable number.
  EXPECT_EQ(result, 0) << "an unreadable result counts as not shown";
}

}  // namespace
