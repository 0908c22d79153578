#pragma once

#include <cstddef>
#include <memory>

#include "engine/context/EngineContext.h"

namespace engine {

class BoxCollider2D;

// The 2-D physics of the scene (Box2D underneath): every enabled BoxCollider2D has a body
// here. Once per fixed step it moves the bodies to where their nodes are now, steps the world
// and hands the contacts that began or ended to the nodes' ContactReceiver components. The
// world is the engine's, made when the first collider is switched on, and outlives the scene.
//
// Bodies are dynamic, without gravity, and sensors, placed with SetTransform: Box2D makes no
// contacts between kinematic bodies, and sensors report overlap without pushing.
//
// Units: layout units at the edges (canvas units, y up, degrees); Box2D works in metres of
// kUnitsPerMeter units, which keeps pieces of 50 to 500 units in its preferred size range.
class PhysicsWorld final : public EngineSystem {
 public:
  static constexpr float kUnitsPerMeter = 100;

  explicit PhysicsWorld(EngineContext& engine);
  ~PhysicsWorld() override;

  // One step of `seconds`: sync bodies from nodes, step, deliver contacts. The frame loop calls
  // it in every fixed step; tests may call it directly.
  void Step(float seconds);

  std::size_t ColliderCount() const;
  // Pairs of colliders touching now.
  std::size_t TouchingPairCount() const;

 private:
  friend class BoxCollider2D;
  struct Impl;

  void Add(BoxCollider2D& collider);
  void Remove(BoxCollider2D& collider);

  EngineContext& engine_;
  FrameLoop::HookId hook_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
