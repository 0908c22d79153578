#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Scene;

// A node of the scene tree: a name, ordered children (sibling order is draw order: later
// siblings draw on top), an active flag, components, and a rectangle transform.
//
// Rectangle transform, in the parent's local space with y pointing up:
//   size           = parent size * (anchorMax - anchorMin) + sizeDelta
//   localPosition  = parent rect min + parent size * lerp(anchorMin, anchorMax, pivot)
//                    + anchoredPosition          (where this node's pivot sits)
//   own rect       = [-pivot * size, (1 - pivot) * size] around the pivot
// then local scale and rotation (degrees, counter-clockwise) about the pivot. A node without a
// parent (the canvas) uses its sizeDelta as its size and anchoredPosition as its position.
class Node final : public Tracked {
 public:
  explicit Node(std::string name = "Node");
  ~Node() override;

  // ---- Tree ----
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Node* parent() const { return parent_; }
  Scene* scene() const { return scene_; }
  size_t childCount() const { return children_.size(); }
  Node* child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }

  // Takes ownership of `child` and inserts it at `index` (-1 or past the end: last). If this node
  // is in a scene the child's subtree joins it (Awake/OnEnable run if it becomes active).
  Node* AddChild(std::unique_ptr<Node> child, int index = -1);
  Node* CreateChild(std::string name);
  // Moves this node under `newParent` (last sibling). With worldPositionStays the world position,
  // rotation and scale are kept; otherwise the rect transform values are kept.
  void SetParent(Node* newParent, bool worldPositionStays = false);
  // Removes this node from its parent and hands over ownership. Its subtree leaves the scene
  // (OnDisable runs). Engine-internal: game code destroys nodes with Destroy().
  std::unique_ptr<Node> Detach();

  int siblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();

  // Finds a descendant by a path of child names separated by '/' ("a/b/c"); the first child of
  // that name wins at each step. An empty path or "." is this node. Returns null when missing.
  Node* Find(std::string_view path) const;
  // The names from the root to this node joined with '/', for messages.
  std::string Path() const;
  bool IsAncestorOf(const Node* other) const;

  // ---- Active flag ----
  bool activeSelf() const { return activeSelf_; }
  // Active here and in every ancestor, and part of a scene.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // ---- Components ----
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from engine::Component");
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component* AddComponent(std::unique_ptr<Component> component);
  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
    return nullptr;
  }
  // The component of type T, added if the node has none.
  template <typename T>
  T* GetOrAddComponent() {
    if (T* existing = GetComponent<T>()) return existing;
    return AddComponent<T>();
  }
  // The component of type T on the descendant at `path` (see Find), or null.
  template <typename T>
  T* FindComponent(std::string_view path) const {
    Node* n = Find(path);
    return n ? n->GetComponent<T>() : nullptr;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (T* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeSelf_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
    for (auto& ch : children_) ch->GetComponentsInChildren(out, includeInactive);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // ---- Destruction ----
  // Destroys this node and its subtree at the end of the frame. Safe inside any hook.
  void Destroy();
  bool IsDestroying() const { return destroying_; }

  // ---- Rectangle transform ----
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 anchoredPosition() const { return anchoredPosition_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  Vec2 localScale() const { return localScale_; }
  float localRotation() const { return localRotation_; }
  void SetAnchorMin(Vec2 v) { anchorMin_ = v; }
  void SetAnchorMax(Vec2 v) { anchorMax_ = v; }
  void SetAnchors(Vec2 mn, Vec2 mx) { anchorMin_ = mn; anchorMax_ = mx; }
  void SetPivot(Vec2 v) { pivot_ = v; }
  void SetAnchoredPosition(Vec2 v) { anchoredPosition_ = v; }
  void SetSizeDelta(Vec2 v) { sizeDelta_ = v; }
  void SetLocalScale(Vec2 v) { localScale_ = v; }
  void SetLocalRotation(float degrees) { localRotation_ = degrees; }

  // The node's own rectangle in its local space (origin at the pivot).
  Rect rect() const;
  Vec2 size() const { return rect().size(); }
  // Sets the size along x and y whatever the anchors (adjusts sizeDelta).
  void SetSize(Vec2 size);
  void SetWidth(float width);
  void SetHeight(float height);
  // Offsets of the rect's corners from the anchor corners (for stretched layouts).
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);

  // Position of the pivot in the parent's local space.
  Vec2 localPosition() const;
  void SetLocalPosition(Vec2 p);
  // Position of the pivot in scene (canvas) space.
  Vec2 worldPosition() const;
  void SetWorldPosition(Vec2 p);
  // Sum of the rotations of this node and its ancestors, and the product of their scales.
  float worldRotation() const;
  Vec2 lossyScale() const;

  Affine LocalToParent() const;
  Affine LocalToWorld() const;
  Affine WorldToLocal() const { return LocalToWorld().Inverse(); }
  Vec2 TransformPoint(Vec2 local) const { return LocalToWorld().Apply(local); }
  Vec2 InverseTransformPoint(Vec2 world) const { return WorldToLocal().Apply(world); }

 private:
  friend class Scene;
  friend class Component;

  Vec2 AnchorReference() const;  // lerp of the anchor corners at the pivot, in parent space
  Rect ParentRect() const;
  void AttachToScene(Scene* scene);
  void RefreshActive(bool parentActive);
  void RunAwakeAndEnable();
  void RunDisableAll();
  void MarkDestroying();

  std::string name_;
  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroying_ = false;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{};
  Vec2 sizeDelta_{100, 100};
  Vec2 localScale_{1, 1};
  float localRotation_ = 0;
};

}  // namespace engine
