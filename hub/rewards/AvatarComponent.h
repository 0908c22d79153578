#pragma once

#include "core/bus/BaseEvent.h"
#include "engine/base/Signal.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "core/bus/ListenerSet.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace pellumo {

// The player's avatar button: the server's avatar picture, else the linked Facebook picture,
// else "defaultPlayerIcon"; downloaded pictures are shown at 50 x 50 (scale the image node in
// the template for a larger avatar). Redrawn when first started and on every UPDATE_AVATAR while
// enabled; without a player configuration it changes nothing. A tap opens the side menu (while
// the menu is not in this build, it says so).
//
// Template fields: image (Image; default the component's own node's), button (Button; default
// the component's own node's).
class AvatarComponent : public engine::Component {
 public:
  static constexpr int kPictureSize = 50;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnAvatarEvent(const BaseEvent& evt);
  void Render();
  void OnClick();

  engine::Image* image_ = nullptr;
  engine::Button* button_ = nullptr;
  engine::RoutineHandle load_;
  ListenerSet listeners_;  // while enabled
};

}  // namespace pellumo
