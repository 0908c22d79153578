#pragma once

#include <cstdint>

#include "engine/base/Handle.h"

namespace engine {

class Node;
class FieldReader;

// Behaviour attached to a node. Lifecycle, for a component on a node inside a scene:
//   Awake      once, the first time the node is active in the hierarchy (enabled or not);
//   OnEnable   each time the component becomes enabled while its node is active in hierarchy;
//   Start      once, before its first Update;
//   Update / LateUpdate / FixedUpdate  every frame (fixed step) while enabled and active;
//   OnDisable  each time it stops being enabled-and-active (also just before destruction);
//   OnDestroy  once, when the component or its node is destroyed, if Awake ran.
// A node's components run their hooks in the order they were added; a subtree is visited
// parent first, children in sibling order. Destroy() is deferred to the end of the frame, so a
// hook may destroy anything, itself included, without invalidating the work of the frame.
class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  Node* node() const { return node_; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // True when enabled and the node is active in the hierarchy of a scene.
  bool IsActiveAndEnabled() const;
  // Removes this component at the end of the frame (OnDisable, then OnDestroy).
  void Destroy();
  bool IsDestroying() const { return destroying_; }
  // Counts the times the component stopped running (disabled, deactivated or destroyed). Work
  // bound to a component, such as a routine, records it when it starts and ends when it changes.
  uint32_t stopCount() const { return stopCount_; }

  // Reads this component's fields from a template. Called before the node enters the scene, so
  // Awake sees the configured values. May be called again for a nested template's overrides.
  virtual void Deserialize(FieldReader& reader);

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Node;
  friend class Scene;

  void RunAwake();
  void RunEnable();
  void RunDisable();
  void RunDestroy();

  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool running_ = false;  // between RunEnable and RunDisable
  bool destroying_ = false;
  bool destroyed_ = false;
  uint32_t stopCount_ = 0;
};

}  // namespace engine
