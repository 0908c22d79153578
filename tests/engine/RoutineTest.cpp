/*
 * Runs coroutine routines on a headless engine one frame at a time and checks in which frame, and
 * in which order, their parts run. Most routines append text stamped with the frame number to a
 * log, and the test compares the whole log, so an extra, missing or early resumption shows.
 * Callbacks added to the update, services and late update stages change state at known points
 * around the routine stage. Time is virtual, a quarter second per frame unless a test sets it; the
 * HTTP test also has to wait in real time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Graphic.h"
#include "engine/routine/Async.h"
#include "engine/routine/AwaitHttp.h"
#include "engine/routine/Routines.h"
#include "engine/routine/Wait.h"
#include "engine/services/HttpService.h"
#include "engine/tween/Tweening.h"
#include "tests/engine/HeadlessEngineTest.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using engine::Routine;
using engine::RoutineHandle;
using Log = std::vector<std::string>;

// A component to start routines on.
class Host : public engine::Component {};

// Sets a flag when the routine's frame is destroyed (it lives as a local of the routine).
struct FrameGuard {
  bool* destroyed;
  // Destroying a suspended coroutine runs the destructors of the locals alive at that point, so
  // the flag is set however the routine ends: by finishing, throwing or being stopped.
  ~FrameGuard() { *destroyed = true; }
};

// Adds to the headless fixture a quick way to get a component on a new node, and the frame stamp
// used in the logs: At("start") in frame 0 gives "start@0".
class RoutineTest : public enginetest::HeadlessEngineTest {
 public:
  Host* NewHost(const char* name = "host") { return NewNode(name)->AddComponent<Host>(); }
  int64_t FrameNo() { return Clock().frameCount; }
  std::string At(const std::string& what) { return what + "@" + std::to_string(FrameNo()); }
};

// Logs once before the wait and once after it, so the log's size tells whether the wait is over.
// The log is held by pointer and must outlive the routine.
Routine WaitThenLog(RoutineTest* t, Log* log, float seconds, bool realTime) {
  log->push_back(t->At("start"));
  if (realTime) {
    co_await engine::WaitForSecondsRealtime(seconds);
  } else {
    co_await engine::WaitForSeconds(seconds);
  }
  log->push_back(t->At("resumed"));
}

TEST_F(RoutineTest, WaitForSecondsResumesOnTheFrameItsGameTimeIsReached) {
  runner_->SetFrameSeconds(1.0f / 60);
  const struct {
    float timeScale;
    bool realTime;
    // A frame adds 1/60 s times the time scale to game time: at 0.5 that is 1/120 s, so 120
    // frames, and at 2 it takes 30. Real time ignores the scale, so it needs 60 frames even at
    // scale 0.
    int frames;  // frames of 1/60 s until a one-second wait ends
  } cases[] = {{1, false, 60}, {0.5f, false, 120}, {2, false, 30}, {0.5f, true, 60}, {0, true, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << (c.realTime ? ", real time" : ", game time"));
    Clock().timeScale = c.timeScale;
    Log log;
    // The engine runs on from case to case, so frame numbers are compared relative to this one.
    const int64_t start = FrameNo();
    StartRoutine(NewHost(), WaitThenLog(this, &log, 1, c.realTime));
    EXPECT_EQ(log, Log{At("start")}) << "the first part runs at once";
    Frames(c.frames - 1);
    EXPECT_EQ(log.size(), 1u) << "not yet, one frame before";
    Frames(1);
    EXPECT_EQ(log, (Log{"start@" + std::to_string(start), "resumed@" + std::to_string(start + c.frames)}));
  }
}

TEST_F(RoutineTest, AtTimeScaleZeroGameTimeWaitsStandStillAndRealTimeWaitsGoOn) {
  Log game, real;
  Host* host = NewHost();
  StartRoutine(host, WaitThenLog(this, &game, 1, false));
  StartRoutine(host, WaitThenLog(this, &real, 1, true));
  // Set after both routines have begun to wait, so a change of scale has to reach waits already
  // under way.
  Clock().timeScale = 0;
  Frames(40);  // ten seconds of frozen game time
  EXPECT_EQ(real, (Log{"start@0", "resumed@4"}));
  EXPECT_EQ(game.size(), 1u);
  Clock().timeScale = 1;
  // Four frames of a quarter second make up the whole second, as the 40 frozen frames added
  // nothing: 40 + 4 = 44.
  Frames(4);
  EXPECT_EQ(game, (Log{"start@0", "resumed@44"}));
}

// The first turn is logged in the frame it is started in, the others one per frame. The name is
// taken by value so that the coroutine frame owns its copy; a reference to the caller's temporary
// would dangle after the first wait.
Routine Ticker(RoutineTest* t, Log* log, std::string name, int turns) {
  for (int i = 0; i < turns; ++i) {
    log->push_back(name + t->At(""));
    co_await engine::NextFrame();
  }
}

TEST_F(RoutineTest, ResumptionsFollowStartOrderAndNeverRepeatInTheFrameAWaitBegan) {
  Log log;
  Host* host = NewHost();
  StartRoutine(host, Ticker(this, &log, "a", 3));
  StartRoutine(host, Ticker(this, &log, "b", 3));
  // Started from inside a resumption, during the routine stage: its first part runs at once,
  // and the stage does not resume it again in that frame.
  StartRoutine(host, [](RoutineTest* t, Log* l, Host* h) -> Routine {
    // What the routine needs comes in as parameters, which are copied into its frame. Captures
    // would stay in the lambda object, a temporary that is gone before this wait ends.
    co_await engine::NextFrame();
    l->push_back(t->At("spawner"));
    StartRoutine(h, Ticker(t, l, "c", 2));
  }(this, &log, host));
  Frames(3);
  // In frame 1 the spawner's turn comes after a and b, and c logs its first part inside that turn.
  // The next entry for c is c@2, not a second c@1, and it comes last because c was started last.
  EXPECT_EQ(log, (Log{"a@0", "b@0", "a@1", "b@1", "spawner@1", "c@1", "a@2", "b@2", "c@2"}));

  // A zero-second wait begun in a frame's update stage is not over in that frame's routine stage.
  log.clear();
  // The callback stays in the loop and runs each frame; the flag makes it start the routine only
  // once.
  bool started = false;
  engine_->loop().Add(engine::FrameStage::kUpdate, [&] {
    if (started) return;
    started = true;
    StartRoutine(host, WaitThenLog(this, &log, 0, false));
  });
  Frames(2);
  // Three frames have already run, so the callback first fires in frame 4. Even a wait of zero
  // seconds lasts until the next frame's routine stage.
  EXPECT_EQ(log, (Log{"start@4", "resumed@5"}));
}

TEST_F(RoutineTest, WaitUntilAndWaitWhileFollowTheirCondition) {
  bool flag = false;
  Log log;
  auto until = [](RoutineTest* t, Log* l, bool* f) -> Routine {
    // Named wait objects: g++ 12 frees a lambda temporary's captures twice when the temporary
    // is made inside the co_await expression.
    auto set = engine::WaitUntil([f] { return *f; });
    co_await set;
    l->push_back(t->At("until"));
    auto cleared = engine::WaitWhile([f] { return *f; });
    co_await cleared;
    l->push_back(t->At("while"));
    auto already = engine::WaitUntil([] { return true; });  // already true: no wait at all
    co_await already;
    l->push_back(t->At("at once"));
  };
  StartRoutine(NewHost(), until(this, &log, &flag));
  // The flag changes in the update stage of frames 3 and 6, before the routine stage.
  engine_->loop().Add(engine::FrameStage::kUpdate, [&] {
    if (FrameNo() == 3) flag = true;
    if (FrameNo() == 6) flag = false;
  });
  Frames(8);
  // The conditions are looked at in the routine stage of the same frame in which the flag changed,
  // hence 3 and 6. The third wait is already satisfied and adds no frame, so its entry is stamped
  // 6 as well.
  EXPECT_EQ(log, (Log{"until@3", "while@6", "at once@6"}));
}

// Counts its draws, to tell whether a frame was rendered.
class DrawCounter : public engine::Graphic {
 public:
  int draws = 0;
  void Draw(engine::DrawContext&, const engine::Affine&) override { ++draws; }
};

TEST_F(RoutineTest, EndOfFrameResumesAfterRenderingAndLateUpdate) {
  Host* host = NewHost();
  auto* counter = host->node()->AddComponent<DrawCounter>();
  Log log;
  engine_->loop().Add(engine::FrameStage::kLateUpdate, [&] { log.push_back(At("late")); });
  auto routine = [](RoutineTest* t, Log* l, DrawCounter* c) -> Routine {
    for (int i = 0; i < 2; ++i) {
      co_await engine::WaitForEndOfFrame();
      l->push_back(t->At("end") + " draws " + std::to_string(c->draws));
    }
  };
  StartRoutine(host, routine(this, &log, counter));  // between frames: the next frame's end
  // Rendering is switched on because the draw count is the evidence here: the count has gone up by
  // the time the routine resumes, so drawing came first.
  runner_->RunFrames(3, /*render=*/true);
  // The routine loops twice, so frame 3 shows only the late update entry.
  EXPECT_EQ(log, (Log{"late@1", "end@1 draws 1", "late@2", "end@2 draws 2", "late@3"}));
}

// With fail set, the exception takes the place of the second log entry. It is thrown after a wait,
// so it has to reach the parent from a resumption and not from the first call.
Routine Child(RoutineTest* t, Log* log, bool fail) {
  log->push_back(t->At("child starts"));
  co_await engine::NextFrame();
  if (fail) throw std::runtime_error("child failed");
  log->push_back(t->At("child ends"));
}

TEST_F(RoutineTest, NestedRoutinesRunInsideTheirParentAndPassExceptionsUp) {
  Log log;
  auto parent = [](RoutineTest* t, Log* l) -> Routine {
    l->push_back(t->At("parent starts"));
    // Awaiting a routine runs its first part at once, in the same frame, and the parent goes on in
    // the frame the child ends. Nesting by itself costs no frame.
    co_await Child(t, l, false);
    l->push_back(t->At("parent resumes"));
    try {
      co_await Child(t, l, true);
    } catch (const std::runtime_error& e) {
      l->push_back(t->At(e.what()));
    }
    co_await engine::WaitForSeconds(kFrame);
    l->push_back(t->At("parent ends"));
  };
  RoutineHandle h = StartRoutine(NewHost(), parent(this, &log));
  Frames(4);
  // Each child waits one frame, so the first ends in 1 and the second, started in that same frame,
  // fails in 2. The caught exception leaves the parent running, and its wait of one frame's length
  // ends in 3.
  EXPECT_EQ(log, (Log{"parent starts@0", "child starts@0", "child ends@1", "parent resumes@1", "child starts@1",
                      "child failed@2", "parent ends@3"}));
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, AnUncaughtExceptionIsLoggedAndEndsThatRoutineOnly) {
  std::vector<std::string> errors;
  // Collects only error lines, so other log output cannot upset the count checked below.
  auto previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view line) {
    if (level == engine::LogLevel::kError) errors.emplace_back(line);
  });
  Log log;
  Host* host = NewHost("thrower");
  bool destroyed = false;
  auto failing = [](bool* d) -> Routine {
    FrameGuard guard{d};
    co_await engine::NextFrame();
    throw std::runtime_error("out of lanterns");
  };
  RoutineHandle bad = StartRoutine(host, failing(&destroyed));
  RoutineHandle good = StartRoutine(host, Ticker(this, &log, "t", 4));
  Frames(3);
  // The sink refers to the local errors list, so the previous one is put back before the first
  // ASSERT, which could leave the test early.
  engine::Log::SetSink(previous);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("out of lanterns"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("thrower"), std::string::npos) << "names where it was started: " << errors[0];
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(bad.IsRunning());
  // Ticker has logged its fourth turn but is still in the wait after it, so three frames leave it
  // running.
  EXPECT_TRUE(good.IsRunning());
  EXPECT_EQ(log, (Log{"t@0", "t@1", "t@2", "t@3"}));
}

// Has no end of its own: its frame goes away only when something stops it. The turn counter shows
// whether it was resumed again, and the guard whether its frame was destroyed.
Routine Forever(int* turns, bool* destroyed) {
  FrameGuard guard{destroyed};
  for (;;) {
    ++*turns;
    co_await engine::NextFrame();
  }
}

// Goes through the ways of ending a routine from outside. For each, the handle must report the end
// at once, the coroutine frame must be gone soon after, and undoing the cause must not bring the
// routine back.
TEST_F(RoutineTest, AComponentThatStopsRunningEndsItsRoutinesForGood) {
  const struct {
    const char* how;
    std::function<void(Host*, RoutineHandle&)> stop;
    std::function<void(Host*)> restore;  // undoes what can be undone: the routine stays ended
  } cases[] = {
      {"disabled", [](Host* h, auto&) { h->SetEnabled(false); }, [](Host* h) { h->SetEnabled(true); }},
      {"node deactivated", [](Host* h, auto&) { h->node()->SetActive(false); }, [](Host* h) { h->node()->SetActive(true); }},
      {"parent deactivated", [](Host* h, auto&) { h->node()->parent()->SetActive(false); },
       [](Host* h) { h->node()->parent()->SetActive(true); }},
      {"component destroyed", [](Host* h, auto&) { h->Destroy(); }, nullptr},
      {"node destroyed", [](Host* h, auto&) { h->node()->Destroy(); }, nullptr},
      {"StopRoutines", [](Host* h, auto&) { EXPECT_EQ(engine::StopRoutines(h), 1); }, nullptr},
      {"handle", [](Host*, RoutineHandle& r) { r.Stop(); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    engine::Node* parent = NewNode("parent");
    Host* host = parent->CreateChild("host")->AddComponent<Host>();
    int turns = 0;
    bool destroyed = false;
    RoutineHandle r = StartRoutine(host, Forever(&turns, &destroyed));
    Frames(2);
    // One turn from the start itself and one from each of the two frames.
    EXPECT_EQ(turns, 3);
    c.stop(host, r);
    EXPECT_FALSE(r.IsRunning()) << "reported at once";
    Frames(1);  // destroyed nodes and components go at the end of this frame
    // An empty function counts as false, so this is skipped where nothing can be undone. The
    // destroyed cases need that, because host no longer points to a living component after the
    // frame above.
    if (c.restore) c.restore(host);
    Frames(3);
    EXPECT_EQ(turns, 3) << "never resumed again";
    EXPECT_TRUE(destroyed) << "its frame was destroyed";
    EXPECT_FALSE(r.IsRunning());
    // The parent outlives its child in all the cases, including the one that destroys the host's
    // node, so it can be used for clearing up.
    parent->Destroy();
  }
  EXPECT_EQ(engine_->System<engine::Routines>().runningCount(), 0u);
}

TEST_F(RoutineTest, NoRoutineStartsOnAnInactiveComponentAndOneMayStopItself) {
  Host* host = NewHost();
  host->SetEnabled(false);
  int turns = 0;
  bool destroyed = false;
  // A sink that drops its lines is in place only around the refused start, keeping what that logs
  // out of the test output.
  auto previous = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  RoutineHandle refused = StartRoutine(host, Forever(&turns, &destroyed));
  engine::Log::SetSink(previous);
  EXPECT_FALSE(refused.IsRunning());
  EXPECT_EQ(turns, 0) << "not even its first part ran";

  host->SetEnabled(true);
  Log log;
  auto quitter = [](RoutineTest* t, Log* l, Host* h) -> Routine {
    l->push_back(t->At("before"));
    co_await engine::NextFrame();
    // A coroutine cannot be destroyed while its own code is running, so the stop takes effect at
    // the next co_await. The line after this one still runs, the one after the wait does not.
    engine::StopRoutines(h);  // itself, among others
    l->push_back(t->At("runs on to its next wait"));
    co_await engine::NextFrame();
    l->push_back(t->At("never"));
  };
  RoutineHandle self = StartRoutine(host, quitter(this, &log, host));
  // Started after the quitter, so in frame 1 the quitter is resumed first and stops this one too.
  RoutineHandle other = StartRoutine(host, Forever(&turns, &destroyed));
  Frames(3);
  EXPECT_EQ(log, (Log{"before@0", "runs on to its next wait@1"}));
  EXPECT_FALSE(self.IsRunning());
  EXPECT_FALSE(other.IsRunning());
  EXPECT_TRUE(destroyed);
}

TEST_F(RoutineTest, AwaitingAnAsyncResumesAfterItIsResolved) {
  engine::Async<int> answer;
  engine::Async<void> closed;
  Log log;
  // The asyncs are passed by value and resolved through the test's own objects, so this works only
  // because copies share one result.
  auto waiter = [](RoutineTest* t, Log* l, engine::Async<int> a, engine::Async<void> c) -> Routine {
    int value = co_await a;
    l->push_back(t->At("got " + std::to_string(value)));
    co_await c;
    l->push_back(t->At("closed"));
    int again = co_await a;  // already resolved: no wait
    l->push_back(t->At("again " + std::to_string(again)));
  };
  StartRoutine(NewHost(), waiter(this, &log, answer, closed));
  std::vector<int> callbacks;
  answer.OnDone([&](const int& v) { callbacks.push_back(v); });
  // A service resolves in the services stage, before the routines run.
  engine_->loop().Add(engine::FrameStage::kServices, [&] {
    // The value set in the services stage of frame 2 is picked up by the routine stage of that
    // frame, giving "got 42@2". The refused second value in frame 3 must change neither the stored
    // value nor the callbacks, which is why 42 is checked again at the end.
    if (FrameNo() == 2) {
      EXPECT_TRUE(answer.Resolve(42));
    } else if (FrameNo() == 3) {
      EXPECT_FALSE(answer.Resolve(7)) << "only the first resolution counts";
    } else if (FrameNo() == 5) {
      closed.Resolve();
    }
  });
  Frames(6);
  EXPECT_EQ(log, (Log{"got 42@2", "closed@5", "again 42@5"}));
  EXPECT_EQ(callbacks, std::vector<int>{42});
  EXPECT_EQ(answer.Value(), 42);
  int late = 0;
  answer.OnDone([&](const int& v) { late = v; });
  EXPECT_EQ(late, 42) << "a callback added after the resolution runs at once";
}

TEST_F(RoutineTest, AwaitingAnHttpTransferResumesWithTheAnswer) {
  testsupport::LoopbackHttpServer server([](const testsupport::SeenRequest& r) {
    // The answer repeats the request body after "pong:", so a GET without a body gives just
    // "pong:". The path /slow gets no special handling here; its transfer is cancelled by the
    // client.
    return testsupport::Reply{r.target == "/missing" ? 404 : 200, "pong:" + r.body, {}};
  });
  engine::HttpClient& client = engine_->System<engine::HttpService>().client();
  Log log;
  bool done = false;
  auto exchange = [](Log* l, engine::HttpClient* c, std::string base, bool* d) -> Routine {
    engine::HttpResponse r = co_await c->Post(base + "/ping", "hello", {});
    l->push_back(std::to_string(r.status) + " " + r.body);
    // A 404 is an answer like any other: the status and body are filled in. The networkError flag
    // is for transfers that got no answer, as in the two cases below.
    r = co_await c->Get(base + "/missing");
    l->push_back(std::to_string(r.status) + " " + r.body);
    engine::HttpTransfer cancelled = c->Get(base + "/slow");
    // Cancelled before it is awaited. The await must still resume, with an error in the response,
    // or the routine would hang here.
    cancelled.Cancel();
    r = co_await cancelled;
    l->push_back(r.networkError ? "network error: " + r.error : "answered");
    r = co_await engine::HttpTransfer();
    l->push_back(r.networkError ? "network error: " + r.error : "answered");
    *d = true;
  };
  StartRoutine(NewHost(), exchange(&log, &client, server.Url(""), &done));
  // Answers come in real time: run frames (virtual time) until done, with a generous real cap.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Frames pass far faster than the server answers, so each round sleeps a millisecond. The cap
  // turns a lost answer into a failure at the ASSERT below instead of an endless loop.
  while (!done && std::chrono::steady_clock::now() < giveUp) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(done);
  EXPECT_EQ(log, (Log{"200 pong:hello", "404 pong:", "network error: the transfer was cancelled",
                      "network error: no transfer was started"}));
}

TEST_F(RoutineTest, RoutinesAndTweensTogether) {
  // The quiz intro: scale the choices to 0, wait, grow them with ease-out-back, wait, ready.
  engine::Node* choices = NewNode("choices");
  Host* host = choices->AddComponent<Host>();
  bool ready = false;
  auto intro = [](engine::Node* n, bool* r) -> Routine {
    // Runs inside StartRoutine, before any frame, so the choices are never shown at full size
    // first.
    n->SetLocalScale({0, 0});
    co_await engine::WaitForSeconds(1.5f);
    engine::tween::Scale(n, {1, 1}, 0.5f).SetEase(engine::Ease::kOutBack);
    co_await engine::WaitForSeconds(0.5f);
    *r = true;
  };
  StartRoutine(host, intro(choices, &ready));
  Frames(6);  // 1.5 s: the routine starts the tween in the routine stage, which runs it this frame
  // The tween takes its first step in the frame it is started in: 0.25 s of 0.5 s is half way, and
  // the expected scale is the eased value at 0.5.
  EXPECT_FLOAT_EQ(choices->localScale().x, engine::ApplyEase(engine::Ease::kOutBack, 0.5f));
  // Frame 7 completes the tween. The wait started with it in frame 6 does not count that frame, so
  // it ends one frame later, in frame 8.
  Frames(1);
  EXPECT_FALSE(ready);
  EXPECT_FLOAT_EQ(choices->localScale().x, 1);
  Frames(1);
  EXPECT_TRUE(ready);
}

}  // namespace
