/*
 * Keeps a number within a range and mirrors it in the anchors or fill amount of the fill and
 * handle nodes. Pointer input becomes a 0..1 share of an area, then a value through
 * SetNormalizedValue and SetValue, which clamps, redraws and notifies.
 */
#include "engine/widgets/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"

namespace engine {

float Slider::Clamp(float value) const {
  // The bounds are sorted because std::clamp needs the low one first; a range given as 10 to 0
  // works too.
  float v = std::clamp(value, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
  return wholeNumbers_ ? std::round(v) : v;
}

void Slider::SetValue(float value) {
  float old = value_;
  SetValueWithoutNotify(value);
  // Compares the stored result, not the argument: at 1 in a 0..1 range, SetValue(5) stays silent.
  if (value_ != old) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
  value_ = Clamp(value);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero.
  if (maxValue_ == minValue_) return 0;
  return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::SetRange(float minValue, float maxValue) {
  minValue_ = minValue;
  maxValue_ = maxValue;
  // Clamps the old value to the new range and redraws: 8 in a new range of 0..5 becomes 5, and
  // listeners hear of it.
  SetValue(value_);
}

void Slider::OnPointerDown(const PointerEventData& event) {
  Selectable::OnPointerDown(event);
  if (IsInteractable()) SetFromPointer(event.position);
}

void Slider::OnDrag(const PointerEventData& event) {
  if (IsInteractable()) SetFromPointer(event.position);
}

void Slider::SetFromPointer(Vec2 canvasPoint) {
  Node* area = handleRect_ && handleRect_->parent() ? handleRect_->parent()
               : fillRect_ && fillRect_->parent()   ? fillRect_->parent()
                                                    : node();
  Rect r = area->rect();
  Vec2 local = area->InverseTransformPoint(canvasPoint);
  // With r.x -100, width 200 and local.x 50, t is 150 / 200 = 0.75; a reversed slider uses 0.25.
  // An area without extent gives 0 instead of dividing by zero.
  float t = horizontal() ? (r.width > 0 ? (local.x - r.x) / r.width : 0) : (r.height > 0 ? (local.y - r.y) / r.height : 0);
  t = std::clamp(t, 0.0f, 1.0f);
  SetNormalizedValue(reversed() ? 1 - t : t);
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  int axis = horizontal() ? 0 : 1;
  auto set = [axis](Vec2 v, float x) { return axis == 0 ? Vec2{x, v.y} : Vec2{v.x, x}; };
  if (fillRect_) {
    auto* image = fillRect_->GetComponent<Image>();
    if (image && image->type() == Image::Type::kFilled) {
      image->SetFillAmount(t);
    } else {
      // At t 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed; the other axis keeps its
      // anchors.
      fillRect_->SetAnchorMin(set(fillRect_->anchorMin(), reversed() ? 1 - t : 0));
      fillRect_->SetAnchorMax(set(fillRect_->anchorMax(), reversed() ? 1 : t));
    }
  }
  if (handleRect_) {
    float at = reversed() ? 1 - t : t;
    handleRect_->SetAnchorMin(set(handleRect_->anchorMin(), at));
    handleRect_->SetAnchorMax(set(handleRect_->anchorMax(), at));
  }
}

void Slider::Deserialize(FieldReader& reader) {
  Selectable::Deserialize(reader);
  reader.Read("value", value_);
  reader.Read("minValue", minValue_);
  reader.Read("maxValue", maxValue_);
  reader.Read("wholeNumbers", wholeNumbers_);
  reader.ReadEnum("direction", direction_,
                  {{"left-to-right", Direction::kLeftToRight},
                   {"right-to-left", Direction::kRightToLeft},
                   {"bottom-to-top", Direction::kBottomToTop},
                   {"top-to-bottom", Direction::kTopToBottom}});
  reader.ReadRef("fillRect", fillRect_);
  reader.ReadRef("handleRect", handleRect_);
}

void Slider::Awake() {
  Selectable::Awake();
  // The value is clamped here because the template reads it before its limits; onValueChanged is
  // not invoked.
  value_ = Clamp(value_);
  UpdateVisuals();
}

}  // namespace engine
