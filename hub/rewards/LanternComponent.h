#pragma once

#include "core/bus/BaseEvent.h"
#include "core/bus/ListenerSet.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

namespace engine {
class Text;
}

namespace pellumo {

// The lantern counter of a top bar: the player's lanterns (ConfigData.prop) as a bare number.
// Follows UPDATE_LANTERN and CONFIG on HttpManager while enabled: an update rolls the number from
// what it shows to the new count. Without a player configuration it changes nothing.
//
// Template fields: lanternText (Text).
class LanternComponent : public engine::Component {
 public:
  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnLanternEvent(const BaseEvent& evt);
  void Render(bool roll);

  engine::Text* lanternText_ = nullptr;
  engine::RoutineHandle roll_;
  ListenerSet listeners_;  // while enabled
};

}  // namespace pellumo
