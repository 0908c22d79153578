#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/ContactReceiver.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/template/Templates.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Writes "<node> begin <other>" and "<node> end <other or gone>" into a log shared by a test.
class ContactLog final : public Component, public ContactReceiver {
 public:
  explicit ContactLog(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  std::function<void(Node& other)> onBegin;

  void OnContactBegin(Node& other) override {
    log_->push_back(node()->name() + " begin " + other.name());
    if (onBegin) onBegin(other);
  }
  void OnContactEnd(Node* other) override {
    log_->push_back(node()->name() + " end " + (other ? other->name() : "gone"));
  }

 private:
  std::shared_ptr<Log> log_;
};

class Physics : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Options o;
    o.headless = true;
    auto made = Engine::Create(o);
    ASSERT_TRUE(made) << made.error().message;
    engine_ = std::move(made).value();
    runner_ = std::make_unique<HeadlessRunner>(*engine_, 1.0f / 50.0f);  // one fixed step a frame
  }
  void TearDown() override {
    runner_.reset();
    engine_.reset();
  }

  // A 100 x 100 piece at `pos` on the canvas, with a collider and a contact log.
  Node* Piece(const std::string& name, Vec2 pos, Node* parent = nullptr) {
    Node* n = (parent ? parent : engine_->scene().root())->CreateChild(name);
    n->SetSizeDelta({100, 100});
    n->SetAnchoredPosition(pos);
    n->AddComponent<BoxCollider2D>();
    n->AddComponent<ContactLog>(log_);
    return n;
  }
  void Frames(int n = 1) { runner_->RunFrames(n); }
  Log TakeLog() {
    Log out = *log_;
    log_->clear();
    return out;
  }

  std::unique_ptr<Engine> engine_;
  std::unique_ptr<HeadlessRunner> runner_;
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
};

TEST_F(Physics, TwoBoxesMovedThroughEachOtherBeginOnceAndEndOnce) {
  Piece("a", {0, 0});
  Node* b = Piece("b", {400, 0});
  Frames();
  // Slide b across a and out the other side, a few units per step, as a drag would.
  for (float x = 400; x >= -400; x -= 7) {
    b->SetAnchoredPosition({x, 3});
    Frames();
  }
  Frames(30);  // resting apart: nothing more
  EXPECT_EQ(TakeLog(), (Log{"a begin b", "b begin a", "a end b", "b end a"}));
}

TEST_F(Physics, TheBoxIsTheNodesRectangleWithScaleRotationAndParents) {
  struct Case {
    const char* name;
    Vec2 pos;
    Vec2 size;
    Vec2 scale;
    float rotation;
    Vec2 parentPos;
    Vec2 parentScale;
    bool touching;
  };
  // "a" is 100 x 100 at the origin: it spans -50..50 on both axes.
  const Case cases[] = {
      {"overlapping by 2 units", {98, 0}, {100, 100}, {1, 1}, 0, {0, 0}, {1, 1}, true},
      {"2 units apart", {102, 0}, {100, 100}, {1, 1}, 0, {0, 0}, {1, 1}, false},
      {"2 units apart diagonally", {101.5f, -101.5f}, {100, 100}, {1, 1}, 0, {0, 0}, {1, 1}, false},
      {"far away", {0, 400}, {100, 100}, {1, 1}, 0, {0, 0}, {1, 1}, false},
      {"scale reaches", {140, 0}, {100, 100}, {2, 2}, 0, {0, 0}, {1, 1}, true},
      {"scale shrinks away", {95, 0}, {100, 100}, {0.5f, 0.5f}, 0, {0, 0}, {1, 1}, false},
      {"flat bar above", {0, 80}, {200, 20}, {1, 1}, 0, {0, 0}, {1, 1}, false},
      {"the same bar turned upright", {0, 80}, {200, 20}, {1, 1}, 90, {0, 0}, {1, 1}, true},
      {"a moved parent carries it", {0, 0}, {100, 100}, {1, 1}, 0, {300, 0}, {1, 1}, false},
      {"a moved parent brings it", {-260, 0}, {100, 100}, {1, 1}, 0, {300, 0}, {1, 1}, true},
      {"an unscaled parent leaves it apart", {-100, 0}, {100, 100}, {1, 1}, 0, {300, 0}, {1, 1}, false},
      {"a parent scaled 2 reaches", {-100, 0}, {100, 100}, {1, 1}, 0, {300, 0}, {2, 2}, true},
  };
  Piece("a", {0, 0});
  for (const auto& c : cases) {
    Node* parent = engine_->scene().root()->CreateChild("parent");
    parent->SetAnchoredPosition(c.parentPos);
    parent->SetLocalScale(c.parentScale);
    Node* b = Piece("b", c.pos, parent);
    b->SetSizeDelta(c.size);
    b->SetLocalScale(c.scale);
    b->SetLocalRotation(c.rotation);
    Frames();
    const Log log = TakeLog();
    const bool began = std::find(log.begin(), log.end(), "a begin b") != log.end();
    EXPECT_EQ(began, c.touching) << c.name;
    parent->Destroy();
    Frames();
    TakeLog();
  }
}

TEST_F(Physics, AColliderFollowsItsNodeGrowingAndShrinking) {
  Piece("a", {0, 0});
  Node* b = Piece("b", {120, 0});  // 20 units apart
  Frames();
  // Grown as a scale tween would, frame by frame, while it already touches: one begin only.
  for (float s = 1.0f; s <= 1.8f; s += 0.05f) {
    b->SetLocalScale({s, s});
    Frames();
  }
  EXPECT_EQ(TakeLog(), (Log{"a begin b", "b begin a"}));
  b->SetLocalScale({0.5f, 0.5f});
  Frames();
  EXPECT_EQ(TakeLog(), (Log{"a end b", "b end a"}));
}

TEST_F(Physics, ASwitchedOffColliderTouchesNothing) {
  Node* a = Piece("a", {0, 0});
  Node* b = Piece("b", {400, 0});
  auto* bCollider = b->GetComponent<BoxCollider2D>();
  bCollider->SetEnabled(false);
  Frames();
  for (float x = 400; x >= -400; x -= 25) {
    b->SetAnchoredPosition({x, 0});
    Frames();
  }
  EXPECT_EQ(TakeLog(), Log{}) << "moved through a while off";

  // Switched on while overlapping: both hear the begin. Switched off while touching: the other
  // side hears the end, the switched-off side nothing.
  b->SetAnchoredPosition({20, 0});
  bCollider->SetEnabled(true);
  Frames();
  EXPECT_EQ(TakeLog(), (Log{"a begin b", "b begin a"}));
  bCollider->SetEnabled(false);
  Frames();
  EXPECT_EQ(TakeLog(), Log{"a end b"});
  // The same goes for a whole node switched off.
  bCollider->SetEnabled(true);
  Frames();
  TakeLog();
  a->SetActive(false);
  Frames();
  EXPECT_EQ(TakeLog(), Log{"b end a"});
}

TEST_F(Physics, LayersAndMasksChooseWhoTouches) {
  Node* a = Piece("a", {0, 0});
  auto* ac = a->GetComponent<BoxCollider2D>();
  ac->SetLayer(1);
  ac->SetMask(1u << 2);
  Node* b = Piece("b", {10, 0});
  b->GetComponent<BoxCollider2D>()->SetLayer(3);  // not in a's mask
  Node* c = Piece("c", {-10, 0});
  c->GetComponent<BoxCollider2D>()->SetLayer(2);
  Frames(3);
  EXPECT_EQ(TakeLog(), (Log{"a begin c", "c begin a", "b begin c", "c begin b"}));

  // A change of mask at run time: a now also takes layer 3.
  ac->SetMask((1u << 2) | (1u << 3));
  Frames();
  EXPECT_EQ(TakeLog(), (Log{"a begin b", "b begin a"}));
}

TEST_F(Physics, ADestroyedNodesColliderCallsNoOneBack) {
  Piece("a", {0, 0});
  Node* b = Piece("b", {30, 0});
  Frames();
  EXPECT_EQ(TakeLog(), (Log{"a begin b", "b begin a"}));

  b->Destroy();
  Frames(2);
  EXPECT_EQ(TakeLog(), Log{"a end b"}) << "the survivor hears the end, the destroyed node nothing";

  // Nothing of b is left in the world: a piece over its old place touches only a.
  Node* c = Piece("c", {30, 0});
  Frames();
  EXPECT_EQ(TakeLog(), (Log{"a begin c", "c begin a"}));
  EXPECT_EQ(engine_->System<PhysicsWorld>().ColliderCount(), 2u);
  EXPECT_EQ(engine_->System<PhysicsWorld>().TouchingPairCount(), 1u);
  (void)c;
}

TEST_F(Physics, AHandlerMayDestroyWhatItTouches) {
  Node* a = Piece("a", {0, 0});
  Piece("coin", {400, 0});
  Node* coin = engine_->scene().root()->Find("coin");
  // The coin deposit rule: touching, the coin goes away.
  a->GetComponent<ContactLog>()->onBegin = [](Node& other) { other.Destroy(); };
  coin->SetAnchoredPosition({20, 0});
  Frames(3);
  EXPECT_EQ(TakeLog(), (Log{"a begin coin", "a end gone"}))
      << "the coin's own begin comes after a destroyed it: it is not delivered";
  EXPECT_EQ(engine_->scene().root()->Find("coin"), nullptr);
}

TEST_F(Physics, TemplatesConfigureColliders) {
  const auto json = nlohmann::json::parse(R"({
    "name": "piece", "rect": {"size": [80, 80]},
    "components": [{"type": "BoxCollider2D", "layer": 4, "mask": 48, "enabled": false}]
  })");
  auto built = engine_->templates().BuildFromJson(json, "test piece");
  ASSERT_TRUE(built) << built.error().message;
  auto* collider = built.value()->GetComponent<BoxCollider2D>();
  ASSERT_NE(collider, nullptr);
  EXPECT_EQ(collider->layer(), 4);
  EXPECT_EQ(collider->mask(), 48);
  EXPECT_FALSE(collider->enabled());

  const auto bad = nlohmann::json::parse(R"({"components": [{"type": "BoxCollider2D", "layer": 16}]})");
  auto failed = engine_->templates().BuildFromJson(bad, "bad piece");
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().message.find("layer"), std::string::npos) << failed.error().message;
}

}  // namespace
}  // namespace engine
