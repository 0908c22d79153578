#pragma once

#include "core/bus/BaseEvent.h"
#include "engine/scene/Component.h"
#include "core/bus/ListenerSet.h"

namespace engine {
class Text;
}

namespace pellumo {

// The energy widget: the player's energy as a bare number and, below the cap, the time to the
// next regenerated point as mm:ss. The countdown lives in the shared ConfigData.energy; the one
// widget marked `isMain` advances it once a second (real time) and adds the regenerated points,
// every other widget only shows it. Between server updates one point comes every 300 s up to
// max_energy; above the cap the countdown is empty.
//
// Template fields: energyText (Text), energyCDText (Text), isMain (bool, default false). The hub's
// top bar carries the main widget.
class EnergyComponent : public engine::Component {
 public:
  static constexpr int kRegenSeconds = 300;

  bool isMain = false;

  void Deserialize(engine::FieldReader& reader) override;
  // Redraws from the player configuration and (re)starts the countdown below the cap.
  void Refresh();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnEnergyChanged(const BaseEvent& evt);
  void OnTick();
  void ShowCountdown(int seconds);

  engine::Text* energyText_ = nullptr;
  engine::Text* energyCDText_ = nullptr;
  ListenerSet listeners_;  // while enabled
};

}  // namespace pellumo
