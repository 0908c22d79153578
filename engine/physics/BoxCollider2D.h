#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;

// A box collider on a UI node: a rectangle the size of the node's own rectangle (times its
// scale, turned with its rotation) that follows the node wherever it moves, is dragged or
// tweened. When two colliders overlap, the ContactReceiver components of both nodes hear a
// begin, and an end when they part. Colliders only detect; they never push each other.
//
// Switch one off with SetEnabled(false): it stops touching at once (the other side hears an
// end) and detects nothing until switched on again. Filtering: a collider is on one `layer`
// (0..15) and touches only colliders whose layer is in its `mask` and whose mask has its layer.
//
// Template type "BoxCollider2D", fields: `enabled` (bool, true), `layer` (int 0..15, 0),
// `mask` (int bit mask, 65535 = every layer).
class BoxCollider2D final : public Component {
 public:
  static constexpr std::uint16_t kAllLayers = 0xFFFF;

  int layer() const { return layer_; }
  std::uint16_t mask() const { return mask_; }
  // Takes effect at the next physics step.
  void SetLayer(int layer);
  void SetMask(std::uint16_t mask);

  void Deserialize(FieldReader& reader) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;

  int layer_ = 0;
  std::uint16_t mask_ = kAllLayers;
  PhysicsWorld* world_ = nullptr;  // set while the collider takes part in a world
  std::uint64_t registration_ = 0; // tells this stint in the world from earlier ones
  bool filterChanged_ = false;
};

}  // namespace engine
