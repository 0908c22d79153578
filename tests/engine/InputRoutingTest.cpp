// Pointer routing through the real input path: events injected by the test driver, hit tested
// and delivered by the EventSystem to the handler components of the nodes under the pointers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/EventSystem.h"
#include "engine/input/PointerHandlers.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"
#include "engine/render/RectMask.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestDriver.h"

using engine::Node;
using engine::PointerEventData;
using engine::TestDriver;
using engine::Vec2;

namespace {

// Logs every pointer event it receives as "<node>:<event>"; drags also keep how far the pointer
// is from where it went down.
class Recorder : public engine::Component,
                 public engine::PointerDownHandler,
                 public engine::PointerUpHandler,
                 public engine::PointerClickHandler,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler {
 public:
  explicit Recorder(std::vector<std::string>* log) : log_(log) {}
  void OnPointerDown(const PointerEventData& e) override { Log("down", e); }
  void OnPointerUp(const PointerEventData& e) override { Log("up", e); }
  void OnPointerClick(const PointerEventData& e) override { Log("click", e); }
  void OnBeginDrag(const PointerEventData& e) override { Log("begin", e); }
  void OnDrag(const PointerEventData& e) override {
    dragged = e.position - e.pressPosition;
    if (log_->empty() || log_->back() != node()->name() + ":drag") Log("drag", e);  // once per run of drags
  }
  void OnEndDrag(const PointerEventData& e) override { Log("end", e); }

  Vec2 dragged;
  std::vector<int> pointers;  // the pointer id of every event, in order

 private:
  void Log(const char* what, const PointerEventData& e) {
    log_->push_back(node()->name() + ":" + what);
    pointers.push_back(e.pointerId);
  }
  std::vector<std::string>* log_;
};

// Only clicks; lets the tests put a click handler above a drag handler or the reverse.
class ClickOnly : public engine::Component, public engine::PointerClickHandler {
 public:
  explicit ClickOnly(std::vector<std::string>* log) : log_(log) {}
  void OnPointerClick(const PointerEventData&) override { log_->push_back(node()->name() + ":click"); }

 private:
  std::vector<std::string>* log_;
};

class InputRoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = TestDriver::Create();
    ASSERT_TRUE(made) << made.error().message;
    driver = std::move(made).value();
    root = driver->engine().scene().root();
  }

  // A flat 100 x 100 image at `pos` (canvas centre is the origin), optionally recording.
  Node* Box(Node* parent, const std::string& name, Vec2 pos, bool record = true, Vec2 size = {100, 100}) {
    Node* n = parent->CreateChild(name);
    n->SetSizeDelta(size);
    n->SetAnchoredPosition(pos);
    n->AddComponent<engine::Image>();
    if (record) n->AddComponent<Recorder>(&log);
    return n;
  }
  Recorder* RecorderOf(Node* n) { return n->GetComponent<Recorder>(); }

  std::unique_ptr<TestDriver> driver;
  Node* root = nullptr;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(InputRoutingTest, DragThresholdIsCeilDpiOver80PixelsInCanvasUnits) {
  // Headless: 160 dpi, one output pixel per canvas unit.
  EXPECT_FLOAT_EQ(driver->engine().dragThreshold(), 2.0f);
}

TEST_F(InputRoutingTest, ClickBelowTheThresholdAndDragFromItOn) {
  driver->engine().SetDragThreshold(10);
  struct Case {
    float distance;
    Log expected;
  };
  const Case cases[] = {
      {0, {"piece:down", "piece:up", "piece:click"}},
      {6, {"piece:down", "piece:up", "piece:click"}},
      {9.9f, {"piece:down", "piece:up", "piece:click"}},
      {10, {"piece:down", "piece:begin", "piece:drag", "piece:up", "piece:end"}},
      {40, {"piece:down", "piece:begin", "piece:drag", "piece:up", "piece:end"}},
  };
  Node* piece = Box(root, "piece", {0, 0});
  for (const Case& c : cases) {
    log.clear();
    RecorderOf(piece)->dragged = {};
    ASSERT_TRUE(driver->DragBy("piece", {c.distance, 0}, 3));
    EXPECT_EQ(log, c.expected) << "moved " << c.distance << " units with a threshold of 10";
    if (c.distance >= 10) {
      EXPECT_NEAR(RecorderOf(piece)->dragged.x, c.distance, 1e-3) << "the last drag event is at the release point";
    }
  }
}

TEST_F(InputRoutingTest, DragEndingOutsideTheNodeEndsTheDragThereAndNeverClicks) {
  Box(root, "piece", {0, 0});
  Box(root, "other", {300, 0});
  ASSERT_TRUE(driver->DragTo("piece", {300, 0}));
  EXPECT_EQ(log, (Log{"piece:down", "piece:begin", "piece:drag", "piece:up", "piece:end"}))
      << "up and end drag go to the pressed node; the node under the release gets nothing";
  // A press that slides off a node without a drag handler is released elsewhere: no click.
  log.clear();
  Node* button = root->CreateChild("button");
  button->SetSizeDelta({100, 100});
  button->SetAnchoredPosition({0, -300});
  button->AddComponent<engine::Image>();
  button->AddComponent<ClickOnly>(&log);
  ASSERT_TRUE(driver->DragTo("button", {0, 300}));
  EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(InputRoutingTest, EventsBubbleToTheNearestHandler) {
  // A click on a label without handlers reaches the button above it; a drag that starts on the
  // button goes to the draggable list around it, which takes the press away from the button.
  Node* list = Box(root, "list", {0, 0}, true, {400, 400});
  Node* button = list->CreateChild("button");
  button->SetSizeDelta({200, 80});
  button->AddComponent<engine::Image>();
  button->AddComponent<ClickOnly>(&log);
  Node* label = button->CreateChild("label");
  label->SetSizeDelta({100, 40});
  label->AddComponent<engine::Image>();

  ASSERT_TRUE(driver->Tap("list/button/label"));
  EXPECT_EQ(log, (Log{"list:down", "list:up", "button:click"}))
      << "down and up bubble to the list (the nearest down handler), the click to the button";

  log.clear();
  ASSERT_TRUE(driver->DragBy("list/button/label", {0, 100}));
  EXPECT_EQ(log, (Log{"list:down", "list:begin", "list:drag", "list:up", "list:end"}));
}

TEST_F(InputRoutingTest, HitTestingFollowsDrawOrderMasksAndGroups) {
  Node* back = Box(root, "back", {0, 0}, false, {600, 600});
  Box(back, "under", {0, 0}, false);
  Node* top = Box(root, "top", {0, 0}, false);
  Node* ghost = Box(root, "ghost", {200, 0}, false);
  ghost->GetComponent<engine::Image>()->SetRaycastTarget(false);
  Node* window = Box(root, "window", {0, 200}, false, {100, 100});
  window->AddComponent<engine::RectMask>();
  Box(window, "wide", {0, 0}, false, {500, 50});
  Node* glass = Box(root, "glass", {-200, 0}, false);
  glass->AddComponent<engine::CanvasGroup>()->SetBlocksRaycasts(false);
  Box(glass, "inGlass", {0, 0}, false, {50, 50});
  Node* turned = Box(root, "turned", {0, -200}, false, {200, 20});
  turned->SetLocalRotation(90);

  struct Case {
    Vec2 point;
    const char* expected;  // null: nothing
  };
  const Case cases[] = {
      {{0, 0}, "top"},            // later sibling is on top
      {{0, 260}, "back"},         // inside the back panel only
      {{200, 0}, "back"},         // a graphic that is no raycast target lets the pointer through
      {{20, 200}, "wide"},        // the child inside its mask
      {{200, 200}, "back"},       // the child clipped away by its mask is not hit
      {{-200, 0}, "back"},        // a group that does not block raycasts hides its whole subtree
      {{0, -290}, "turned"},      // rotated: 200 tall now
      {{90, -200}, "back"},       // and only 20 wide
      {{0, 500}, nullptr},        // empty canvas
  };
  auto& events = driver->engine().System<engine::EventSystem>();
  for (const Case& c : cases) {
    Node* hit = events.Raycast(c.point);
    EXPECT_EQ(hit ? hit->name() : std::string("(none)"), c.expected ? c.expected : "(none)")
        << "at (" << c.point.x << ", " << c.point.y << ")";
  }
  top->SetActive(false);
  EXPECT_EQ(events.Raycast({0, 0})->name(), "under") << "an inactive node is not hit";
}

TEST_F(InputRoutingTest, TwoFingersAreFollowedSeparately) {
  Box(root, "mom", {-200, 0});
  Box(root, "girl", {200, 0});
  ASSERT_TRUE(driver->HoldBoth("mom", "girl"));
  EXPECT_EQ(log, (Log{"mom:down", "girl:down"}));
  const engine::Input& input = driver->engine().input();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).phase, engine::TouchPhase::kBegan);
  EXPECT_EQ(input.GetTouch(0).pointerId, 1);
  EXPECT_EQ(input.GetTouch(1).pointerId, 2);
  EXPECT_NEAR(input.GetTouch(1).position.x, 200, 1e-3);
  driver->RunFrames(1);
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(1).phase, engine::TouchPhase::kStationary);
  EXPECT_EQ(driver->engine().System<engine::EventSystem>().pressedCount(), 2);

  driver->ReleaseAll();
  EXPECT_EQ(log, (Log{"mom:down", "girl:down", "mom:up", "mom:click", "girl:up", "girl:click"}));
  ASSERT_EQ(input.touchCount(), 2) << "lifted touches are listed for the frame they end in";
  EXPECT_EQ(input.GetTouch(0).phase, engine::TouchPhase::kEnded);
  driver->RunFrames(1);
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_EQ(RecorderOf(root->Find("mom"))->pointers, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(RecorderOf(root->Find("girl"))->pointers, (std::vector<int>{2, 2, 2}));
}

// The pinch building block: with two touches down, each frame in which one of them moved
// compares their distance with the one of the previous such frame.
class PinchMeter : public engine::Component {
 public:
  int spreads = 0, closes = 0;
  float lastDistance = -1;

 protected:
  void Update() override {
    const engine::Input& in = engine::Engine::Get().input();
    if (in.touchCount() < 2) {
      lastDistance = -1;
      return;
    }
    const engine::Touch &a = in.GetTouch(0), &b = in.GetTouch(1);
    if (a.phase != engine::TouchPhase::kMoved && b.phase != engine::TouchPhase::kMoved) return;
    float d = Vec2::Distance(a.position, b.position);
    if (lastDistance >= 0) (d > lastDistance ? spreads : closes) += 1;
    lastDistance = d;
  }
};

TEST_F(InputRoutingTest, PinchMovesTwoTouchesApartOrTogether) {
  auto* meter = root->CreateChild("meter")->AddComponent<PinchMeter>();
  driver->Pinch({0, 0}, 100, 300, 8);
  EXPECT_EQ(meter->spreads, 7) << "eight moving frames: seven comparisons, all spreading";
  EXPECT_EQ(meter->closes, 0);
  meter->spreads = 0;
  driver->RunFrames(1);  // no touches for a frame: the meter starts afresh
  driver->Pinch({0, 0}, 300, 120, 6);
  EXPECT_EQ(meter->spreads, 0);
  EXPECT_EQ(meter->closes, 5);
  EXPECT_EQ(driver->engine().input().touchCount(), 2) << "both lifted this frame";
  driver->RunFrames(1);
  EXPECT_EQ(driver->engine().input().touchCount(), 0);
}

// Counts frames in which the back key went down, and shakes as the shake detector sees them:
// the y acceleration rising by more than 0.8 g from one frame to the next.
class DeviceWatcher : public engine::Component {
 public:
  int backFrames = 0, shakes = 0;

 protected:
  void Update() override {
    const engine::Input& in = engine::Engine::Get().input();
    if (in.BackPressed()) ++backFrames;
    float y = in.acceleration().y;
    if (y - previousY_ > 0.8f) ++shakes;
    previousY_ = y;
  }

 private:
  float previousY_ = 0;
};

TEST_F(InputRoutingTest, BackKeyAndShakeReachTheFrameOnce) {
  auto* watcher = root->CreateChild("watcher")->AddComponent<DeviceWatcher>();
  driver->RunFrames(5);
  EXPECT_EQ(watcher->shakes, 0) << "a device at rest does not shake";
  driver->PressBack();
  driver->RunFrames(3);
  EXPECT_EQ(watcher->backFrames, 1);
  driver->Shake();
  driver->RunFrames(3);
  EXPECT_EQ(watcher->shakes, 1);
  driver->Shake();
  driver->Shake();
  EXPECT_EQ(watcher->shakes, 3);
}

TEST_F(InputRoutingTest, LongPressHoldsForItsTimeAndStillClicks) {
  Box(root, "nose", {0, 0});
  double downAt = -1;
  ASSERT_TRUE(driver->Press("nose"));
  downAt = driver->engine().System<engine::EventSystem>().pointer(0)->pressTime;
  driver->RunSeconds(0.5f);
  EXPECT_EQ(log, (Log{"nose:down"})) << "held: no up yet";
  ASSERT_TRUE(driver->Release());
  EXPECT_EQ(log, (Log{"nose:down", "nose:up", "nose:click"}));
  EXPECT_GE(driver->engine().time().unscaledTime - downAt, 0.5);
}

TEST_F(InputRoutingTest, NodeDestroyedWhilePressedGetsNothingMore) {
  Node* piece = Box(root, "piece", {0, 0});
  ASSERT_TRUE(driver->Press("piece"));
  piece->Destroy();
  driver->RunFrames(1);
  ASSERT_TRUE(driver->Release());
  EXPECT_EQ(log, (Log{"piece:down"}));
}

TEST_F(InputRoutingTest, DriverRefusesNodesThatCannotBeTouched) {
  Box(root, "under", {0, 0});
  Box(root, "cover", {0, 0}, false, {300, 300});
  Node* hidden = Box(root, "hidden", {200, 200});
  hidden->SetActive(false);
  struct Case {
    const char* path;
    const char* mentions;
  };
  const Case cases[] = {{"under", "covered at its centre by \"cover\""}, {"hidden", "not active"}, {"missing", "no node"}};
  for (const Case& c : cases) {
    engine::Status s = driver->Tap(c.path);
    ASSERT_FALSE(s) << c.path;
    EXPECT_NE(s.error().message.find(c.mentions), std::string::npos) << s.error().message;
  }
  EXPECT_TRUE(log.empty()) << "nothing was sent";
}

}  // namespace
