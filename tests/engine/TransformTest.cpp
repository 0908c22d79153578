/*
 * Checks how a node's place, size, rotation and scale follow from its own layout settings and
 * those of its ancestors. Each test builds a small tree in a Scene of its own, sets the parent
 * before the child, and compares the results with numbers worked out by hand. No engine or frame
 * is run: values are read straight after the setters, so they must be up to date at once. Several
 * tests also go the other way, setting a world or local position and reading back the anchored
 * one.
 */
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using engine::Node;
using engine::Rect;
using engine::Scene;
using engine::Vec2;

namespace {

// Compares both axes within 0.001, since the values pass through float transforms. The text says
// which quantity of which case failed.
void ExpectNear(Vec2 actual, Vec2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

// A 400 x 200 parent at the canvas centre; the child's world position and size follow from its
// anchors, pivot, anchored position and size.
TEST(Transform, AnchoredToWorldForAnchorAndPivotSettings) {
  // The expected size is the anchor span times the parent's size plus sizeDelta: "stretch with
  // margins" gives 400 - 40 = 360. The world position is the pivot's point within the anchor span
  // plus the anchored position: "bottom-right" gives (200, -100) + (-25, 20) = (175, -80).
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    Vec2 world, size;
  } cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {50, 40}, {10, 20}, {50, 40}},
      {"top-left corner, top-left pivot", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {50, 40}, {-195, 95}, {50, 40}},
      {"bottom-right, centre pivot", {1, 0}, {1, 0}, {0.5f, 0.5f}, {-25, 20}, {50, 40}, {175, -80}, {50, 40}},
      {"stretch full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {400, 200}},
      {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {0, 0}, {360, 180}},
      {"stretch, pivot bottom-left", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {-40, -20}, {-200, -100}, {360, 180}},
      {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, {0, 100}, {400, 60}},
      {"right half", {0.5f, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {0, 0}, {200, 0}, {200, 200}},
  };
  for (const auto& c : cases) {
    // A new scene for each case, so no settings of an earlier child remain.
    Scene scene;
    Node* parent = scene.root()->CreateChild("parent");
    parent->SetSizeDelta({400, 200});
    Node* child = parent->CreateChild("child");
    child->SetAnchors(c.anchorMin, c.anchorMax);
    child->SetPivot(c.pivot);
    child->SetSizeDelta(c.sizeDelta);
    child->SetAnchoredPosition(c.anchored);
    ExpectNear(child->worldPosition(), c.world, std::string(c.name) + ": world position");
    ExpectNear(child->size(), c.size, std::string(c.name) + ": size");
    // Round trip: setting the world position back gives the same anchored position.
    child->SetAnchoredPosition({0, 0});
    // The anchored position was cleared first, so the expected value can only come back through
    // this call.
    child->SetWorldPosition(c.world);
    ExpectNear(child->anchoredPosition(), c.anchored, std::string(c.name) + ": anchored from world");
  }
}

TEST(Transform, RotationAndScaleOfAncestorsApplyAboutTheirPivots) {
  Scene scene;
  Node* parent = scene.root()->CreateChild("parent");
  parent->SetSizeDelta({200, 200});
  parent->SetAnchoredPosition({100, 0});
  parent->SetLocalRotation(90);
  parent->SetLocalScale({2, 2});
  Node* child = parent->CreateChild("child");
  child->SetAnchoredPosition({10, 0});
  // (10, 0) scaled by 2 and turned a quarter counter-clockwise is (0, 20), then moved by (100, 0).
  ExpectNear(child->worldPosition(), {100, 20}, "child world");
  // Holds for any correct pair of inverse transforms, here with rotation, scale and an offset all
  // in play.
  ExpectNear(child->InverseTransformPoint(child->TransformPoint({3, 4})), {3, 4}, "point round trip");
  // The child has no rotation of its own, so the 90 degrees come from the parent alone.
  EXPECT_FLOAT_EQ(child->worldRotation(), 90);
  ExpectNear(child->lossyScale(), {2, 2}, "lossy scale");
  // Moving the child to a world point lands it there.
  child->SetWorldPosition({60, -40});
  ExpectNear(child->worldPosition(), {60, -40}, "after SetWorldPosition");
}

TEST(Transform, LocalPositionIsAnchorReferencePlusAnchored) {
  Scene scene;
  Node* parent = scene.root()->CreateChild("parent");
  parent->SetSizeDelta({300, 100});
  Node* child = parent->CreateChild("child");
  child->SetAnchors({1, 1}, {1, 1});  // the parent's top-right corner (150, 50) locally
  child->SetAnchoredPosition({-10, -10});
  ExpectNear(child->localPosition(), {140, 40}, "local");
  // Going back subtracts the anchor reference: (0, 0) - (150, 50) gives (-150, -50).
  child->SetLocalPosition({0, 0});
  ExpectNear(child->anchoredPosition(), {-150, -50}, "anchored from local");
}

TEST(Transform, OffsetsAndSizeSetters) {
  Scene scene;
  Node* parent = scene.root()->CreateChild("parent");
  parent->SetSizeDelta({400, 200});
  Node* child = parent->CreateChild("child");
  child->SetAnchors({0, 0}, {1, 1});
  child->SetSizeDelta({0, 0});
  // With full stretch the offsets are distances from the parent's corners. The width becomes 400 -
  // 10 - 30 = 360 and the height 200 - 20 - 40 = 140.
  child->SetOffsetMin({10, 20});
  child->SetOffsetMax({-30, -40});
  ExpectNear(child->size(), {360, 140}, "size from offsets");
  Rect r = child->rect();
  // The rectangle is in the node's own space, so its corner has to be transformed. The parent's
  // corner (-200, -100) plus the minimum offset (10, 20) gives (-190, -80).
  ExpectNear(child->TransformPoint({r.x, r.y}), {-190, -80}, "bottom-left corner");
  // SetSize asks for the final size, unlike SetSizeDelta, which on a stretched node is added to
  // the parent's size.
  child->SetSize({100, 50});
  ExpectNear(child->size(), {100, 50}, "SetSize on a stretched node");
}

TEST(Transform, ReparentKeepingWorldPosition) {
  Scene scene;
  Node* a = scene.root()->CreateChild("a");
  a->SetAnchoredPosition({100, 100});
  a->SetLocalScale({2, 2});
  Node* b = scene.root()->CreateChild("b");
  b->SetAnchoredPosition({-50, 0});
  Node* child = a->CreateChild("child");
  child->SetAnchoredPosition({10, 10});
  // This is (100, 100) + 2 * (10, 10) = (120, 120), read before the move as the value to keep.
  Vec2 before = child->worldPosition();
  // The new parent has no scale of 2, so the child must take the factor into its own scale, and
  // its position must be worked out anew, for the world values to stay.
  child->SetParent(b, /*worldPositionStays=*/true);
  EXPECT_EQ(child->parent(), b);
  ExpectNear(child->worldPosition(), before, "world position kept");
  ExpectNear(child->lossyScale(), {2, 2}, "world scale kept");
}

}  // namespace
