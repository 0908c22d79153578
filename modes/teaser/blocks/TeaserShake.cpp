/*
 * Passes shake events from the global dispatcher on to the level, first as onShake and then, if
 * the template asks for it, as a right answer.
 */
#include "modes/teaser/blocks/TeaserShake.h"

#include "core/bus/EventDispatcher.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/Acceleration.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

void TeaserShake::Deserialize(engine::FieldReader& reader) {
  reader.Read("solve", solve);
  reader.ReadRef("markAt", markAt);
}

void TeaserShake::Awake() {
  node()->GetOrAddComponent<Acceleration>();
  listeners.Listen(GlobalDispatcher::Instance(), EventType::ACCELERATION,
                   EventListener::Of(this, &TeaserShake::OnAcceleration));
}

void TeaserShake::OnAcceleration(const BaseEvent&) {
  BaseTeaserTopic* level = topic();
  // The event is global and arrives whatever state the level is in, so shakes outside READY are
  // dropped before onShake can change the picture.
  if (!level || level->status != TeaserStatus::READY) return;
  onShake.Invoke();
  if (solve) level->ChooseRight(markAt ? level->LevelPosition(markAt) : engine::Vec2{});
}

}  // namespace pellumo
