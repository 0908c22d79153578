#pragma once

#include "engine/base/Signal.h"
#include "engine/widgets/Selectable.h"

namespace engine {

class Node;

// A value between minValue and maxValue shown as a fill (a bar) and optionally a handle, and
// set by pressing and dragging along it while interactable. A progress bar is a slider that is
// not interactable.
//
// The fill: when the `fillRect` node has a filled Image its fill amount shows the value;
// otherwise the node's anchors along the slider's axis span the value's share of its parent.
// The handle's anchors move to the value's position in its parent. Pointer positions map to
// values across the handle's parent, else the fill's parent, else the slider's own rectangle.
//
// Template fields: those of Selectable, value (0), minValue (0), maxValue (1), wholeNumbers
// (false), direction (left-to-right, right-to-left, bottom-to-top, top-to-bottom), fillRect,
// handleRect (node paths).
class Slider : public Selectable, public DragHandler {
 public:
  enum class Direction { kLeftToRight, kRightToLeft, kBottomToTop, kTopToBottom };

  float value() const { return value_; }
  // Clamps (and rounds, with wholeNumbers) the value, redraws, and tells onValueChanged when it
  // changed.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // The value as 0..1 of the range.
  float normalizedValue() const;
  void SetNormalizedValue(float t);
  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  void SetRange(float minValue, float maxValue);

  // Runs with the new value after every change made by the pointer or SetValue.
  Signal<float> onValueChanged;

  void OnPointerDown(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;
  void Deserialize(FieldReader& reader) override;

 protected:
  void Awake() override;

 private:
  float Clamp(float value) const;
  void SetFromPointer(Vec2 canvasPoint);
  void UpdateVisuals();
  bool horizontal() const { return direction_ == Direction::kLeftToRight || direction_ == Direction::kRightToLeft; }
  bool reversed() const { return direction_ == Direction::kRightToLeft || direction_ == Direction::kTopToBottom; }

  float value_ = 0;
  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  Direction direction_ = Direction::kLeftToRight;
  Node* fillRect_ = nullptr;
  Node* handleRect_ = nullptr;
};

}  // namespace engine
