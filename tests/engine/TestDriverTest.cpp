// The test driver itself: gestures that land where they say, state as the player sees it, and
// running until something happens while real-time work is in flight.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/input/PointerHandlers.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestDriver.h"

using engine::Node;
using engine::PointerEventData;
using engine::TestDriver;
using engine::Vec2;
using nlohmann::json;

namespace {

// A puzzle piece that follows the finger keeping the offset it was grabbed at.
class Follower : public engine::Component, public engine::BeginDragHandler, public engine::DragHandler {
 public:
  // Keeps the distance between the piece and the finger at the moment of the grab; OnDrag relies
  // on it. Grabbed at (60, -190) with the piece at (50, -200), the offset is (-10, -10), so a
  // finger at (160, -90) puts the piece at (150, -100) and not under the finger.
  void OnBeginDrag(const PointerEventData& e) override { offset_ = node()->worldPosition() - e.position; }
  void OnDrag(const PointerEventData& e) override { node()->SetWorldPosition(e.position + offset_); }

 private:
  Vec2 offset_;
};

const json kBoard = json::parse(R"({
  "name": "Board", "rect": {"anchor": "stretch"},
  "children": [
    {"name": "Tray", "rect": {"pos": [100, -200], "size": [400, 300], "scale": 0.5, "rotation": 0},
     "components": [{"type": "CanvasGroup", "alpha": 0.5}],
     "children": [{"name": "Piece", "rect": {"pos": [-100, 0], "size": [120, 120]},
                   "components": [{"type": "Image", "sprite": "Texture/icon_coin", "color": "#FFFFFF80"}]}]},
    {"name": "Title", "rect": {"anchor": "top", "pos": [0, -60], "size": [600, 80]},
     "components": [{"type": "Text", "text": "Level 12"}]}
  ]
})");

class TestDriverTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so the tests can use driver without
  // checking it.
  void SetUp() override {
    auto made = TestDriver::Create();
    ASSERT_TRUE(made) << made.error().message;
    driver = std::move(made).value();
    auto booted = driver->Boot(kBoard, "board");
    ASSERT_TRUE(booted) << booted.error().message;
  }
  std::unique_ptr<TestDriver> driver;
};

TEST_F(TestDriverTest, DragPutsAFollowingPieceAtTheAnchoredPosition) {
  driver->Find("Board/Tray/Piece")->AddComponent<Follower>();
  // In a tray scaled by a half: the anchored position is in the tray's own units.
  for (Vec2 target : {Vec2{150, 80}, Vec2{-300, -40}, Vec2{0, 0}}) {
    // The target (150, 80) is 100 + 150 * 0.5 = 175 and -200 + 80 * 0.5 = -160 on the canvas. The
    // second and third drags start where the previous one ended.
    ASSERT_TRUE(driver->Drag("Board/Tray/Piece", target, 7));
    Vec2 at = driver->Read("Board/Tray/Piece").value().anchoredPosition;
    EXPECT_NEAR(at.x, target.x, 1e-2);
    EXPECT_NEAR(at.y, target.y, 1e-2);
  }
}

TEST_F(TestDriverTest, ReadsWhatTheScreenShows) {
  auto piece = driver->Read("Board/Tray/Piece");
  ASSERT_TRUE(piece) << piece.error().message;
  EXPECT_EQ(piece.value().sprite, "Texture/icon_coin");
  // 0x80 / 255 is about 0.502, and times 0.5 that gives 0.251, hence the tolerance.
  EXPECT_NEAR(piece.value().alpha, 0.25f, 0.01f) << "its own alpha times the tray's group";
  // The tray's scale halves the piece's offset of -100.
  EXPECT_NEAR(piece.value().worldPosition.x, 100 - 50, 1e-3);
  EXPECT_EQ(driver->Read("Board/Title").value().text, "Level 12");
  EXPECT_EQ(driver->Read("Board").value().text, "Level 12") << "a node without a text reads the first one below";
  driver->Find("Board/Tray")->SetActive(false);
  piece = driver->Read("Board/Tray/Piece");
  EXPECT_TRUE(piece.value().activeSelf);
  EXPECT_FALSE(piece.value().activeInHierarchy);
  EXPECT_FALSE(driver->Read("Board/Nothing"));
}

TEST_F(TestDriverTest, RunUntilWaitsForWorkInFlightAndGivesUpAtItsCap) {
  // A "request" answered on another thread after a short real-time delay.
  std::atomic<bool> answered{false};
  std::thread server([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    answered = true;
  });
  int consulted = 0;
  // Reports work in flight until the answer arrives; the counter shows that the driver really
  // asks.
  auto busy = driver->AddBusy([&] {
    ++consulted;
    return !answered.load();
  });
  bool done = driver->RunUntil([&] { return answered.load(); }, 10.0);
  // A std::thread that is still joinable when destroyed ends the program, and its lambda uses
  // answered by reference, so the join comes before the test returns.
  server.join();
  EXPECT_TRUE(done);
  EXPECT_GT(consulted, 0);
  // The callback refers to local variables, while the driver belongs to the fixture and outlives
  // them.
  driver->RemoveBusy(busy);
  EXPECT_FALSE(driver->busy());

  int64_t frames = driver->engine().time().frameCount;
  EXPECT_TRUE(driver->RunUntil([&] { return driver->engine().time().frameCount >= frames + 5; }));
  EXPECT_EQ(driver->engine().time().frameCount, frames + 5) << "it stops on the frame the condition holds";
  // The condition can never hold, so this returns through the cap alone.
  EXPECT_FALSE(driver->RunUntil([] { return false; }, 0.05)) << "never true: false once the cap is spent";
}

}  // namespace
