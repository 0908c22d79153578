#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/input/PointerHandlers.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Graphic.h"
#include "engine/render/RectMask.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

template <typename H>
bool HasHandler(const Node* node) {
  for (auto& c : node->components())
    if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
  return false;
}

// The node itself or its nearest ancestor with a running H.
template <typename H>
Node* FindHandler(Node* from) {
  for (Node* n = from; n; n = n->parent())
    if (HasHandler<H>(n)) return n;
  return nullptr;
}

// Calls `call` on every running H of `node`. The components are collected first and checked
// again before each call, since a handler may disable or destroy its neighbours.
template <typename H, typename F>
void Execute(Node* node, F&& call) {
  if (!node) return;
  std::vector<Handle<Component>> targets;
  for (auto& c : node->components())
    if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  for (auto& target : targets) {
    Component* c = target.Get();
    if (c && c->IsActiveAndEnabled()) call(*dynamic_cast<H*>(c));
  }
}

// Appends the raycast targets under `point` in draw order (parents before children, siblings
// in order), so the last one is the top-most.
void Collect(Node& node, const Affine& parentWorld, Vec2 point, bool blocked, std::vector<Node*>& hits) {
  if (!node.activeInHierarchy() || node.IsDestroying()) return;
  Affine world = parentWorld * node.LocalToParent();
  if (auto* group = node.GetComponent<CanvasGroup>(); group && group->enabled()) {
    blocked = group->ignoreParentGroups() ? !group->blocksRaycasts() : (blocked || !group->blocksRaycasts());
  }
  // A node scaled to nothing covers no point.
  const bool invertible = std::fabs(world.Determinant()) > 1e-12f;
  const Vec2 local = invertible ? world.Inverse().Apply(point) : Vec2{};
  bool inside = invertible && node.rect().Contains(local);
  if (inside && !blocked) {
    for (auto& c : node.components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (g && g->raycastTarget() && g->IsActiveAndEnabled() && g->HitsAt(local)) {
        hits.push_back(&node);
        break;
      }
    }
  }
  if (!inside) {
    if (auto* mask = node.GetComponent<RectMask>(); mask && mask->enabled()) return;
  }
  for (auto& child : node.children()) Collect(*child, world, point, blocked, hits);
}

}  // namespace

EventSystem::EventSystem(EngineContext& engine) : engine_(engine) {
  hook_ = engine_.loop().Add(FrameStage::kInput, [this] { ProcessFrame(); });
}

EventSystem::~EventSystem() { engine_.loop().Remove(hook_); }

std::vector<Node*> EventSystem::RaycastAll(Vec2 canvasPoint) const {
  std::vector<Node*> hits;
  Collect(*engine_.scene().root(), Affine{}, canvasPoint, false, hits);
  std::reverse(hits.begin(), hits.end());
  return hits;
}

Node* EventSystem::Raycast(Vec2 canvasPoint) const {
  std::vector<Node*> hits;
  Collect(*engine_.scene().root(), Affine{}, canvasPoint, false, hits);
  return hits.empty() ? nullptr : hits.back();
}

void EventSystem::SetSelected(Node* node) {
  Node* old = selected_.Get();
  if (old == node) return;
  selected_ = Handle<Node>(node);
  if (old) Execute<DeselectHandler>(old, [](DeselectHandler& h) { h.OnDeselect(); });
  // A deselect handler may have moved the selection on; only the survivor is told.
  if (node && selected_.Get() == node) Execute<SelectHandler>(node, [](SelectHandler& h) { h.OnSelect(); });
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

int EventSystem::pressedCount() const {
  int n = 0;
  for (auto& [id, d] : pointers_)
    if (d.pressed) ++n;
  return n;
}

PointerEventData& EventSystem::Pointer(int id) {
  auto [it, added] = pointers_.try_emplace(id);
  if (added) it->second.pointerId = id;
  return it->second;
}

void EventSystem::ProcessFrame() {
  for (const InputEvent& e : engine_.input().events()) {
    switch (e.type) {
      case InputEvent::Type::kPointerDown:
        if (e.button == 0) OnDown(e.pointerId, e.position);
        break;
      case InputEvent::Type::kPointerMove:
        OnMove(e.pointerId, e.position);
        break;
      case InputEvent::Type::kPointerUp:
        if (e.button == 0) OnUp(e.pointerId, e.position);
        break;
      case InputEvent::Type::kWheel:
        OnScroll(e.position, e.wheel);
        break;
      default:
        break;
    }
  }
}

void EventSystem::UpdateHover(PointerEventData& data, Node* hit) {
  std::vector<Node*> chain;
  for (Node* n = hit; n; n = n->parent()) chain.push_back(n);
  // The new chain is stored before any handler runs, so handlers see a consistent state.
  std::vector<Handle<Node>>& stored = hovered_[data.pointerId];
  std::vector<Handle<Node>> previous = std::move(stored);
  stored.clear();
  for (Node* n : chain) stored.emplace_back(n);
  auto wasOver = [&previous](Node* n) {
    return std::any_of(previous.begin(), previous.end(), [n](const Handle<Node>& h) { return h.Get() == n; });
  };
  // Exits deepest first, then enters outermost first.
  for (auto& h : previous) {
    Node* n = h.Get();
    if (n && std::find(chain.begin(), chain.end(), n) == chain.end())
      Execute<PointerExitHandler>(n, [&](PointerExitHandler& x) { x.OnPointerExit(data); });
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (!wasOver(*it)) Execute<PointerEnterHandler>(*it, [&](PointerEnterHandler& x) { x.OnPointerEnter(data); });
}

void EventSystem::OnDown(int id, Vec2 position) {
  PointerEventData& d = Pointer(id);
  d.delta = {};
  d.position = position;
  d.pressPosition = position;
  d.pressTime = engine_.time().unscaledTime;
  d.pressed = true;
  d.dragging = false;
  d.eligibleForClick = true;
  d.hit = Handle<Node>(Raycast(position));
  UpdateHover(d, d.hit.Get());

  // The press moves the selection to the selectable under it, or clears it.
  Node* selectable = FindHandler<SelectHandler>(d.hit.Get());
  if (selectable != selected()) SetSelected(selectable);

  Node* hit = d.hit.Get();
  Node* down = FindHandler<PointerDownHandler>(hit);
  d.pressNode = Handle<Node>(down);
  d.clickNode = Handle<Node>(FindHandler<PointerClickHandler>(hit));
  d.dragNode = Handle<Node>(FindHandler<DragHandler>(hit));
  Execute<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.OnPointerDown(d); });
  Execute<InitializePotentialDragHandler>(d.dragNode.Get(),
                                          [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::OnMove(int id, Vec2 position) {
  PointerEventData& d = Pointer(id);
  d.delta = position - d.position;
  d.position = position;
  d.hit = Handle<Node>(Raycast(position));
  // Fingers are over something only while down; the mouse hovers.
  if (d.pressed || id == 0) UpdateHover(d, d.hit.Get());
  if (!d.pressed) return;
  Node* drag = d.dragNode.Get();
  if (drag && !d.dragging && Vec2::Distance(d.pressPosition, position) >= dragThreshold()) {
    d.dragging = true;
    d.eligibleForClick = false;
    Execute<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(d); });
    // A press taken by another node than the drag (a button in a scroll view) is over.
    Node* press = d.pressNode.Get();
    if (press && press != d.dragNode.Get()) {
      Execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(d); });
      d.pressNode.Reset();
    }
  }
  if (d.dragging) Execute<DragHandler>(d.dragNode.Get(), [&](DragHandler& h) { h.OnDrag(d); });
}

void EventSystem::OnUp(int id, Vec2 position) {
  PointerEventData& d = Pointer(id);
  if (position != d.position) OnMove(id, position);  // the last stretch of movement first
  if (d.pressed) {
    d.delta = {};
    d.hit = Handle<Node>(Raycast(position));
    Execute<PointerUpHandler>(d.pressNode.Get(), [&](PointerUpHandler& h) { h.OnPointerUp(d); });
    Node* clickTarget = FindHandler<PointerClickHandler>(d.hit.Get());
    if (d.eligibleForClick && clickTarget && d.clickNode.Get() == clickTarget)
      Execute<PointerClickHandler>(clickTarget, [&](PointerClickHandler& h) { h.OnPointerClick(d); });
    if (d.dragging) Execute<EndDragHandler>(d.dragNode.Get(), [&](EndDragHandler& h) { h.OnEndDrag(d); });
  }
  d.pressed = false;
  d.dragging = false;
  d.eligibleForClick = false;
  d.pressNode.Reset();
  d.clickNode.Reset();
  d.dragNode.Reset();
  if (id != 0) {
    // A lifted finger is over nothing any more.
    UpdateHover(d, nullptr);
    hovered_.erase(id);
    pointers_.erase(id);
  }
}

void EventSystem::OnScroll(Vec2 position, Vec2 wheel) {
  PointerEventData& d = Pointer(0);
  d.position = position;
  d.hit = Handle<Node>(Raycast(position));
  d.scrollDelta = wheel;
  Execute<ScrollHandler>(FindHandler<ScrollHandler>(d.hit.Get()), [&](ScrollHandler& h) { h.OnScroll(d); });
  d.scrollDelta = {};
}

}  // namespace engine
