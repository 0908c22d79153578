/*
 * Shows the lantern count, set directly on enabling and rolled on later events. Both paths end in
 * Render, which takes the target from the shared configuration, not from the event. The running
 * roll is kept in roll_ so that a redraw or disabling can end it.
 */
#include "hub/rewards/LanternComponent.h"

#include <cstdlib>
#include <string>

#include "core/util/CommonUtil.h"
#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "protocol/HttpManager.h"

namespace pellumo {

void LanternComponent::Deserialize(engine::FieldReader& reader) { reader.ReadRef("lanternText", lanternText_); }

void LanternComponent::OnEnable() {
  auto& http = HttpManager::Instance();
  listeners_.Listen(http, EventType::UPDATE_LANTERN, EventListener::Of(this, &LanternComponent::OnLanternEvent));
  listeners_.Listen(http, EventType::CONFIG, EventListener::Of(this, &LanternComponent::OnLanternEvent));
  Render(false);
}

void LanternComponent::OnDisable() {
  listeners_.Release();
  roll_.Stop();
}

void LanternComponent::OnLanternEvent(const BaseEvent&) { Render(true); }

void LanternComponent::Render(bool roll) {
  const wire::ConfigData* config = HttpManager::Instance().ConfigData();
  if (!config || !lanternText_) return;
  // The old roll must end first, or it would keep writing over the new one.
  roll_.Stop();
  if (roll) {
    // The roll starts from the number on the label, even partway through an earlier roll; an empty
    // label parses as 0.
    const long long shown = std::strtoll(lanternText_->text().c_str(), nullptr, 10);
    roll_ = CommonUtil::RollNumTextAni(lanternText_, shown, config->prop);
  } else {
    lanternText_->SetText(std::to_string(config->prop));
  }
}

}  // namespace pellumo
