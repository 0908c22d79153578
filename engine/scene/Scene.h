#pragma once

#include <memory>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"

namespace engine {

class Node;
class Component;

// The tree of nodes under one root, the canvas, and the per-frame passes over its components.
// The canvas is a node of the reference size (portrait 750 x 1334 by default) centred on the
// origin, y up; everything is laid out in its units whatever the window's pixel size.
class Scene {
 public:
  explicit Scene(Vec2 canvasSize = {750, 1334});
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Node* root() const { return root_.get(); }
  Vec2 canvasSize() const;
  void SetCanvasSize(Vec2 size);

  // Start (for components that have not started) and then Update, for every enabled component on
  // an active node, parent first and siblings in order. Components added during the pass start
  // in the next frame.
  void RunUpdate();
  void RunLateUpdate();
  void RunFixedUpdate();

  // Completes the destructions requested during the frame, including those requested by the
  // OnDisable/OnDestroy hooks it runs. Called by the frame loop at the end of every frame.
  void FlushDestroyed();
  size_t pendingDestroyCount() const { return pendingNodes_.size() + pendingComponents_.size(); }

 private:
  friend class Node;
  friend class Component;

  void QueueDestroy(Node* node);
  void QueueDestroy(Component* component);
  void CollectRunning(Node* node);
  void DestroyNow(Node* node);

  std::unique_ptr<Node> root_;
  std::vector<Component*> snapshot_;
  std::vector<Handle<Node>> pendingNodes_;
  std::vector<Handle<Component>> pendingComponents_;
};

}  // namespace engine
