#include "engine/scene/Scene.h"

#include <cassert>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace engine {

Scene::Scene(Vec2 canvasSize) : root_(std::make_unique<Node>("Canvas")) {
  root_->SetSizeDelta(canvasSize);
  root_->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  root_->SetPivot({0.5f, 0.5f});
  root_->AttachToScene(this);
  root_->RefreshActive(true);
}

Scene::~Scene() {
  // Every component hears OnDisable and OnDestroy when the scene goes away, as when its node is
  // destroyed, so components can release what they registered elsewhere.
  root_->RunDisableAll();
  std::vector<Node*> stack{root_.get()};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    for (size_t i = 0; i < n->components_.size(); ++i) n->components_[i]->RunDestroy();
    for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(it->get());
  }
  root_.reset();
}

Vec2 Scene::canvasSize() const { return root_->sizeDelta(); }

void Scene::SetCanvasSize(Vec2 size) { root_->SetSizeDelta(size); }

void Scene::CollectRunning(Node* node) {
  if (!node->activeInHierarchy_ || node->destroying_) return;
  for (auto& c : node->components_)
    if (c->running_ && !c->destroying_) snapshot_.push_back(c.get());
  for (auto& ch : node->children_) CollectRunning(ch.get());
}

void Scene::RunUpdate() {
  snapshot_.clear();
  CollectRunning(root_.get());
  // Nothing is freed before the end of the frame, so the raw pointers stay valid; a component
  // disabled or destroyed by an earlier one this frame is skipped.
  for (Component* c : snapshot_) {
    if (!c->started_ && c->IsActiveAndEnabled()) {
      c->started_ = true;
      c->Start();
    }
  }
  for (Component* c : snapshot_)
    if (c->started_ && c->IsActiveAndEnabled()) c->Update();
}

void Scene::RunLateUpdate() {
  snapshot_.clear();
  CollectRunning(root_.get());
  for (Component* c : snapshot_)
    if (c->started_ && c->IsActiveAndEnabled()) c->LateUpdate();
}

void Scene::RunFixedUpdate() {
  snapshot_.clear();
  CollectRunning(root_.get());
  for (Component* c : snapshot_)
    if (c->started_ && c->IsActiveAndEnabled()) c->FixedUpdate();
}

void Scene::QueueDestroy(Node* node) { pendingNodes_.emplace_back(node); }

void Scene::QueueDestroy(Component* component) { pendingComponents_.emplace_back(component); }

void Scene::DestroyNow(Node* node) {
  // Hooks first (the whole subtree hears OnDisable, then OnDestroy, parent first), then the
  // memory, so a hook can still read its neighbours.
  node->RunDisableAll();
  std::vector<Node*> order{node};
  for (size_t i = 0; i < order.size(); ++i)
    for (auto& ch : order[i]->children_) order.push_back(ch.get());
  for (Node* n : order)
    for (size_t i = 0; i < n->components_.size(); ++i) n->components_[i]->RunDestroy();
  if (node->parent_) {
    std::unique_ptr<Node> owned = node->Detach();
    owned.reset();
  }
}

void Scene::FlushDestroyed() {
  // Loop until quiet: OnDestroy hooks may ask for more destruction.
  while (!pendingNodes_.empty() || !pendingComponents_.empty()) {
    std::vector<Handle<Component>> comps;
    comps.swap(pendingComponents_);
    for (auto& h : comps) {
      Component* c = h.Get();
      if (!c || !c->node_) continue;
      Node* owner = c->node_;
      c->RunDestroy();
      auto& list = owner->components_;
      for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == c) {
          list.erase(it);
          break;
        }
      }
    }
    std::vector<Handle<Node>> nodes;
    nodes.swap(pendingNodes_);
    for (auto& h : nodes)
      if (Node* n = h.Get()) DestroyNow(n);
  }
}

}  // namespace engine
