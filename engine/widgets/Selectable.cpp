/*
 * Works out the look of a control from its own flag, the transparency groups above it and two sets
 * of pointer ids, and shows it as a tint or as grey over the subtree. Setters and pointer events
 * change that state and call RefreshLook, which passes a changed look to ApplyLook.
 */
#include "engine/widgets/Selectable.h"

#include "engine/render/CanvasGroup.h"
#include "engine/render/Graphic.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"

namespace engine {

void Selectable::SetInteractable(bool on) {
  if (on == interactable_) return;
  interactable_ = on;
  // Drops held presses, so turning the control on again under a resting finger does not show it
  // pressed.
  if (!on) down_.clear();
  RefreshLook();
}

bool Selectable::IsInteractable() const {
  if (!interactable_) return false;
  // Walks from this node to the root. A group is asked for its own flag before ignoreParentGroups
  // ends the walk, so that setting hides only the groups further up.
  for (const Node* n = node(); n; n = n->parent()) {
    auto* group = n->GetComponent<CanvasGroup>();
    if (!group || !group->enabled()) continue;
    if (!group->interactable()) return false;
    if (group->ignoreParentGroups()) break;
  }
  return true;
}

bool Selectable::IsPressed() const {
  // The same pointer must be in both sets: one that went down here and slid off does not count
  // until it comes back.
  for (int id : down_)
    if (inside_.count(id)) return true;
  return false;
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
  if (Graphic* old = target_.Get(); old && old != graphic) old->SetStateTint(Colorf::White());
  target_ = Handle<Graphic>(graphic);
  // RefreshLook never computes kNone, so this forces ApplyLook to tint the new graphic even when
  // the look is unchanged.
  look_ = Look::kNone;
  RefreshLook();
}

void Selectable::SetColors(Colorf normal, Colorf pressed, Colorf disabled) {
  normalColor_ = normal;
  pressedColor_ = pressed;
  disabledColor_ = disabled;
  look_ = Look::kNone;
  RefreshLook();
}

void Selectable::SetGrayWhenDisabled(bool on) {
  grayWhenDisabled_ = on;
  look_ = Look::kNone;
  RefreshLook();
}

void Selectable::Deserialize(FieldReader& reader) {
  reader.Read("interactable", interactable_);
  reader.ReadRef("targetGraphic", targetFromTemplate_);
  reader.Read("normalColor", normalColor_);
  reader.Read("pressedColor", pressedColor_);
  reader.Read("disabledColor", disabledColor_);
  reader.Read("grayWhenDisabled", grayWhenDisabled_);
}

void Selectable::Awake() {
  Graphic* g = targetFromTemplate_ ? targetFromTemplate_ : node()->GetComponent<Graphic>();
  target_ = Handle<Graphic>(g);
  RefreshLook();
}

void Selectable::OnEnable() { RefreshLook(); }

void Selectable::OnDisable() {
  down_.clear();
  inside_.clear();
  RefreshLook();
}

void Selectable::LateUpdate() { RefreshLook(); }

void Selectable::OnPointerDown(const PointerEventData& event) {
  if (!IsInteractable()) return;
  down_.insert(event.pointerId);
  RefreshLook();
}

void Selectable::OnPointerUp(const PointerEventData& event) {
  down_.erase(event.pointerId);
  RefreshLook();
}

void Selectable::OnPointerEnter(const PointerEventData& event) {
  inside_.insert(event.pointerId);
  RefreshLook();
}

void Selectable::OnPointerExit(const PointerEventData& event) {
  inside_.erase(event.pointerId);
  RefreshLook();
}

void Selectable::RefreshLook() {
  // Disabled wins over pressed.
  Look look = !IsInteractable() ? Look::kDisabled : (IsActiveAndEnabled() && IsPressed()) ? Look::kPressed : Look::kNormal;
  if (look != look_) ApplyLook(look);
}

void Selectable::ApplyLook(Look look) {
  look_ = look;
  bool gray = look == Look::kDisabled && grayWhenDisabled_;
  if (Graphic* g = target_.Get()) {
    // A greyed control takes the normal tint, so the disabled colour is not added on top of the
    // grey.
    Colorf tint = look == Look::kPressed ? pressedColor_ : look == Look::kDisabled && !gray ? disabledColor_ : normalColor_;
    g->SetStateTint(tint);
  }
  if (gray && grayed_.empty() && node()) {
    std::vector<Graphic*> graphics;
    node()->GetComponentsInChildren(graphics, /*includeInactive=*/true);
    for (Graphic* g : graphics) {
      if (g->gray()) continue;  // grey for a reason of its own; leave it so
      g->SetGray(true);
      grayed_.emplace_back(g);
    }
  } else if (!gray && !grayed_.empty()) {
    // Only graphics recorded here lose their grey; those that were grey beforehand were never
    // listed.
    for (auto& h : grayed_)
      if (Graphic* g = h.Get()) g->SetGray(false);
    grayed_.clear();
  }
}

}  // namespace engine
