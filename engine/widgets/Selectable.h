#pragma once

#include <set>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/input/PointerHandlers.h"
#include "engine/render/Graphic.h"
#include "engine/scene/Component.h"

namespace engine {

// Base of the controls the player presses (button, toggle, slider, input field): whether it
// reacts, and how it looks while pressed and while it does not react.
//
// Looks are tints multiplied onto the target graphic through Graphic::SetStateTint, so game
// code may keep setting the graphic's own colour. With grayWhenDisabled, a control that is not
// interactable draws every graphic of its subtree grey instead of tinting it.
//
// Template fields: interactable (true), targetGraphic (path to a node with a graphic; default
// the control's own), normalColor (white), pressedColor (#C8C8C8), disabledColor (#C8C8C880),
// grayWhenDisabled (false).
class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // Interactable here and not inside a transparency group that turned interaction off.
  bool IsInteractable() const;
  // True while a pointer that went down on the control is held over it.
  bool IsPressed() const;

  Graphic* targetGraphic() const { return target_.Get(); }
  void SetTargetGraphic(Graphic* graphic);
  void SetColors(Colorf normal, Colorf pressed, Colorf disabled);
  bool grayWhenDisabled() const { return grayWhenDisabled_; }
  void SetGrayWhenDisabled(bool on);

  void OnPointerDown(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;
  void OnPointerEnter(const PointerEventData& event) override;
  void OnPointerExit(const PointerEventData& event) override;

  void Deserialize(FieldReader& reader) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Follows interactability changes made from outside (transparency groups).
  void LateUpdate() override;
  // Applies the look for the current state if it changed.
  void RefreshLook();

 private:
  enum class Look { kNone, kNormal, kPressed, kDisabled };
  void ApplyLook(Look look);

  bool interactable_ = true;
  bool grayWhenDisabled_ = false;
  Colorf normalColor_ = Colorf::White();
  Colorf pressedColor_{0.784f, 0.784f, 0.784f, 1};
  Colorf disabledColor_{0.784f, 0.784f, 0.784f, 0.5f};
  Graphic* targetFromTemplate_ = nullptr;
  Handle<Graphic> target_;
  std::set<int> down_;    // pointers that went down on the control and are not up yet
  std::set<int> inside_;  // pointers over the control
  Look look_ = Look::kNone;
  std::vector<Handle<Graphic>> grayed_;  // graphics this control turned grey
};

}  // namespace engine
