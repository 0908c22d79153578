/*
 * Keeps the node tree, drives component lifecycles from it and computes the rectangle transform.
 * Parents own their children through unique_ptr, while parent_ and scene_ are plain back pointers
 * that tree edits must keep in step. Changes to the tree or to an active flag end in
 * RefreshActive, which compares the new state with activeInHierarchy_ and runs hooks only on a
 * difference. Transform values are not cached: sizes and matrices are worked out through the
 * ancestors on each call, so setters have nothing to invalidate.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>

#include "engine/scene/Scene.h"

namespace engine {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
  // Children first, so a component's destructor never sees a half-destroyed subtree above it.
  children_.clear();
  components_.clear();
}

Node* Node::AddChild(std::unique_ptr<Node> child, int index) {
  assert(child && "Node::AddChild: child is null");
  assert(!child->parent_ && "Node::AddChild: the child still has a parent; Detach() it first");
  assert(!child->IsAncestorOf(this) && "Node::AddChild: a node cannot become its own descendant");
  Node* raw = child.get();
  raw->parent_ = this;
  // With 3 children, index 1 inserts before the second, while -1, 3 or more append.
  if (index < 0 || static_cast<size_t>(index) >= children_.size()) {
    children_.push_back(std::move(child));
  } else {
    children_.insert(children_.begin() + index, std::move(child));
  }
  if (scene_) {
    // The whole subtree gets its scene pointer before any hook runs, since RefreshActive treats a
    // node without a scene as inactive.
    raw->AttachToScene(scene_);
    raw->RefreshActive(activeInHierarchy_);
  }
  return raw;
}

Node* Node::CreateChild(std::string name) { return AddChild(std::make_unique<Node>(std::move(name))); }

std::unique_ptr<Node> Node::Detach() {
  if (!parent_) return nullptr;
  // Runs while parent and scene are still set, so OnDisable hooks can still use both.
  RefreshActive(false);
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
  assert(it != siblings.end());
  // Ownership is taken out before the erase; erasing a slot that still owned this node would
  // delete it in the middle of the call.
  std::unique_ptr<Node> self = std::move(*it);
  siblings.erase(it);
  parent_ = nullptr;
  AttachToScene(nullptr);
  return self;
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
  assert(newParent && "Node::SetParent: the new parent is null");
  if (newParent == parent_) {
    SetAsLastSibling();
    return;
  }
  // Sampled before the move, because all three depend on the current ancestors.
  Vec2 world = worldPosition();
  float rotation = worldRotation();
  Vec2 scale = lossyScale();
  assert(parent_ && "Node::SetParent: a node without a parent is owned elsewhere; use AddChild");
  if (!parent_) return;
  {
    // Move ownership directly; passing through Detach would run OnDisable/OnEnable needlessly
    // when both parents are active, so only refresh what changes.
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    parent_ = newParent;
    newParent->children_.push_back(std::move(self));
    AttachToScene(newParent->scene_);
    // Does nothing if the active state is the same under both parents, so no hook runs for a move
    // between active parents.
    RefreshActive(newParent->activeInHierarchy_);
  }
  if (worldPositionStays) {
    Vec2 parentScale = newParent->lossyScale();
    // Removes the new parent's share: world rotation 90 under a parent at 30 leaves 60, and world
    // scale 2 under a parent at 4 leaves 0.5. A zero parent scale cannot be divided out, so the
    // world scale is stored as it is.
    localRotation_ = rotation - newParent->worldRotation();
    localScale_ = {parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                   parentScale.y != 0 ? scale.y / parentScale.y : scale.y};
    SetWorldPosition(world);
  }
}

int Node::siblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].get() == this) return static_cast<int>(i);
  return -1;
}

void Node::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  int from = siblingIndex();
  // Clamped, so -1 means first here, unlike in AddChild.
  int to = std::clamp(index, 0, static_cast<int>(s.size()) - 1);
  if (from == to) return;
  std::unique_ptr<Node> self = std::move(s[from]);
  s.erase(s.begin() + from);
  // The index refers to the list after removal, which makes it the final position: moving A to 2
  // in A B C D gives B C D, then B C A D.
  s.insert(s.begin() + to, std::move(self));
}

void Node::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}

void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

Node* Node::Find(std::string_view path) const {
  const Node* current = this;
  while (!path.empty() && current) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "a//b" and "/a/b" find the same node as "a/b".
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Stepping above the root makes the current node null, which ends the loop and returns null.
      current = current->parent_;
      continue;
    }
    const Node* next = nullptr;
    for (auto& ch : current->children_) {
      if (ch->name_ == part) {
        next = ch.get();
        break;
      }
    }
    current = next;
  }
  return const_cast<Node*>(current);
}

std::string Node::Path() const {
  if (!parent_) return name_;
  return parent_->Path() + "/" + name_;
}

bool Node::IsAncestorOf(const Node* other) const {
  for (const Node* n = other; n; n = n->parent_)
    if (n == this) return true;
  return false;
}

void Node::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Outside a scene only the flag changes; it takes effect when AddChild brings the node into one.
  if (scene_) RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Node::AttachToScene(Scene* scene) {
  scene_ = scene;
  for (auto& ch : children_) ch->AttachToScene(scene);
}

void Node::RefreshActive(bool parentActive) {
  bool now = scene_ && activeSelf_ && parentActive && !destroying_;
  // Stopping here also skips the subtree, whose state depends on this node only through the value
  // that did not change.
  if (now == activeInHierarchy_) return;
  if (now) {
    // Set before the hooks, because RunEnable refuses to run on a node that is not active.
    activeInHierarchy_ = true;
    RunAwakeAndEnable();
    // Index loop: hooks may add children, which AddChild activates on its own.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(activeInHierarchy_);
  } else {
    // Components stop before the flag is cleared, so OnDisable still sees an active node, and a
    // node's own components stop before those of its children.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->RunDisable();
    activeInHierarchy_ = false;
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(false);
  }
}

void Node::RunAwakeAndEnable() {
  // The flag is tested again on each pass because a hook may deactivate this node, and the
  // remaining components must then stay asleep.
  for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
    Component* c = components_[i].get();
    if (c->destroying_) continue;
    c->RunAwake();
    c->RunEnable();
  }
}

// Goes down the tree without consulting activeSelf_ or the parent, and skips subtrees that are
// already inactive.
void Node::RunDisableAll() {
  if (!activeInHierarchy_) return;
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->RunDisable();
  activeInHierarchy_ = false;
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RunDisableAll();
}

Component* Node::AddComponent(std::unique_ptr<Component> component) {
  assert(component && "Node::AddComponent: component is null");
  assert(!component->node_ && "Node::AddComponent: the component already belongs to a node");
  Component* raw = component.get();
  raw->node_ = this;
  components_.push_back(std::move(component));
  if (activeInHierarchy_) {
    // On an active node Awake and OnEnable run before this call returns, so values the caller sets
    // on the returned pointer come too late for them.
    raw->RunAwake();
    raw->RunEnable();
  }
  return raw;
}

void Node::Destroy() {
  if (destroying_) return;
  assert(parent_ && "Node::Destroy: the scene root cannot be destroyed");
  if (!parent_) return;
  // Marks the whole subtree at once, so IsActiveAndEnabled turns false for its components
  // immediately, although the nodes stay in the tree until the queue is processed.
  MarkDestroying();
  if (scene_) {
    scene_->QueueDestroy(this);
  } else {
    // Outside a scene nothing runs frames, so there is nothing to defer to.
    std::unique_ptr<Node> owned = Detach();
  }
}

void Node::MarkDestroying() {
  destroying_ = true;
  for (auto& ch : children_) ch->MarkDestroying();
}

// ---- Rectangle transform ----

Rect Node::ParentRect() const {
  if (!parent_) return {};
  return parent_->rect();
}

Rect Node::rect() const {
  Vec2 sz = sizeDelta_;
  if (parent_) {
    Vec2 ps = parent_->rect().size();
    // Under an 800 wide parent, anchors 0 to 1 with sizeDelta -20 give a width of 780; equal
    // anchors cancel the parent's share and leave sizeDelta as the size.
    sz = ps.Scaled(anchorMax_ - anchorMin_) + sizeDelta_;
  }
  return {-pivot_.x * sz.x, -pivot_.y * sz.y, sz.x, sz.y};
}

Vec2 Node::AnchorReference() const {
  if (!parent_) return {};
  Rect pr = ParentRect();
  Vec2 anchor{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
            anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
  // For a centred 800 by 600 parent the minimum corner is (-400, -300), so both anchors at (0, 1)
  // give (-400, 300), the top left corner.
  return pr.min() + pr.size().Scaled(anchor);
}

void Node::SetSize(Vec2 size) {
  Vec2 ps = parent_ ? parent_->rect().size() : Vec2{};
  // Solves the size formula of rect() for sizeDelta: width 780 in an 800 wide parent with anchors
  // 0 to 1 stores -20.
  sizeDelta_ = size - ps.Scaled(anchorMax_ - anchorMin_);
}

void Node::SetWidth(float width) { SetSize({width, size().y}); }

void Node::SetHeight(float height) { SetSize({size().x, height}); }

Vec2 Node::offsetMin() const { return anchoredPosition_ - sizeDelta_.Scaled(pivot_); }

Vec2 Node::offsetMax() const { return anchoredPosition_ + sizeDelta_.Scaled(Vec2{1, 1} - pivot_); }

void Node::SetOffsetMin(Vec2 v) {
  Vec2 delta = v - offsetMin();
  sizeDelta_ -= delta;
  // Shifts the pivot so that the opposite corner stays put. With pivot 0.5, size 100 and position
  // 0, moving the minimum from -50 to -30 gives size 80 and position 10, and the maximum remains
  // 50.
  anchoredPosition_ += delta.Scaled(Vec2{1, 1} - pivot_);
}

void Node::SetOffsetMax(Vec2 v) {
  Vec2 delta = v - offsetMax();
  sizeDelta_ += delta;
  // Here the minimum corner is the fixed one, so the shift is weighted by the pivot itself.
  anchoredPosition_ += delta.Scaled(pivot_);
}

Vec2 Node::localPosition() const { return AnchorReference() + anchoredPosition_; }

void Node::SetLocalPosition(Vec2 p) { anchoredPosition_ = p - AnchorReference(); }

Affine Node::LocalToParent() const { return Affine::TRS(localPosition(), localRotation_, localScale_); }

Affine Node::LocalToWorld() const {
  if (!parent_) return LocalToParent();
  // The parent's matrix is on the left, so a point passes through this node's transform first and
  // then up the chain.
  return parent_->LocalToWorld() * LocalToParent();
}

Vec2 Node::worldPosition() const { return LocalToWorld().Apply({0, 0}); }

void Node::SetWorldPosition(Vec2 p) {
  if (!parent_) {
    // Without a parent the anchor reference is zero, so the anchored position already is the world
    // position.
    anchoredPosition_ = p;
    return;
  }
  SetLocalPosition(parent_->WorldToLocal().Apply(p));
}

float Node::worldRotation() const {
  float r = localRotation_;
  // A plain sum that is not wrapped: 200 under 200 yields 400.
  for (const Node* n = parent_; n; n = n->parent_) r += n->localRotation_;
  return r;
}

Vec2 Node::lossyScale() const {
  Vec2 s = localScale_;
  // Multiplies per axis and ignores rotations between the levels.
  for (const Node* n = parent_; n; n = n->parent_) s = s.Scaled(n->localScale_);
  return s;
}

}  // namespace engine
