/*
 * Displays energy and runs the one-second countdown to the next point. Refresh decides from the
 * configuration whether the timer should run; it is called on enabling and on each energy or
 * configuration event. OnTick then carries the countdown on between those events and stops the
 * timer itself once the cap is reached. Disabling clears the timer as well as the listeners.
 */
#include "hub/rewards/EnergyComponent.h"

#include <string>

#include "core/util/CommonUtil.h"
#include "core/boot/SetTimeout.h"
#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {

// Start and Clear both build their action here from the same object and method, so Clear names the
// timer that Start set.
Action Tick(EnergyComponent* self, void (EnergyComponent::*handler)()) { return Action::Of(self, handler); }

}  // namespace

void EnergyComponent::Deserialize(engine::FieldReader& reader) {
  Component::Deserialize(reader);
  reader.ReadRef("energyText", energyText_);
  reader.ReadRef("energyCDText", energyCDText_);
  reader.Read("isMain", isMain);
}

void EnergyComponent::OnEnable() {
  Refresh();
  HttpManager& http = HttpManager::Instance();
  listeners_.Listen(http, EventType::UPDATE_ENEYGY, EventListener::Of(this, &EnergyComponent::OnEnergyChanged));
  listeners_.Listen(http, EventType::CONFIG, EventListener::Of(this, &EnergyComponent::OnEnergyChanged));
}

void EnergyComponent::OnDisable() {
  SetInterval::Clear(Tick(this, &EnergyComponent::OnTick));
  listeners_.Release();
}

void EnergyComponent::OnEnergyChanged(const BaseEvent&) { Refresh(); }

void EnergyComponent::ShowCountdown(int seconds) {
  if (energyCDText_) energyCDText_->SetText(CommonUtil::GetMSTime(seconds));
}

void EnergyComponent::Refresh() {
  const wire::ConfigData* config = HttpManager::Instance().ConfigData();
  if (!config) return;
  const wire::Energy& e = config->energy;
  if (e.energy < e.max_energy) {
    ShowCountdown(e.cd);
    SetInterval::Start(Tick(this, &EnergyComponent::OnTick), 1, true);
  } else {
    if (energyCDText_) energyCDText_->SetText("");
    SetInterval::Clear(Tick(this, &EnergyComponent::OnTick));
  }
  if (energyText_) energyText_->SetText(std::to_string(e.energy));
}

// With a cap of 5, a main widget at energy 3 and cd 1 goes to cd 0, energy 4 and cd 300. The next
// time cd runs out, energy becomes 5, cd becomes -1, the label empties and the timer stops.
// Another widget takes the same branches on the shared values without writing them.
void EnergyComponent::OnTick() {
  wire::ConfigData* config = HttpManager::Instance().ConfigData();
  if (!config) return;
  wire::Energy& e = config->energy;
  if (isMain) e.cd -= 1;
  ShowCountdown(e.cd);
  if (e.cd <= 0) {
    if (isMain) e.energy += 1;
    if (e.energy < e.max_energy) {
      if (isMain) e.cd = kRegenSeconds;
      // Shows the full period even on a widget that isn't main and so has not reset the shared cd.
      ShowCountdown(kRegenSeconds);
    } else {
      if (isMain) e.cd = -1;
      if (energyCDText_) energyCDText_->SetText("");
      SetInterval::Clear(Tick(this, &EnergyComponent::OnTick));
    }
  }
  if (energyText_) energyText_->SetText(std::to_string(e.energy));
}

}  // namespace pellumo
