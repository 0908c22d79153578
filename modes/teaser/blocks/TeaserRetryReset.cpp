/*
 * Closes the level after a wrong try and opens it again through a delayed callback on the level.
 */
#include "modes/teaser/blocks/TeaserRetryReset.h"

#include "core/boot/Debug.h"
#include "engine/scene/FieldReader.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

void TeaserRetryReset::Deserialize(engine::FieldReader& reader) {
  reader.Read("seconds", seconds);
  reader.Read("showWrong", showWrong);
}

void TeaserRetryReset::Begin(BaseTeaserTopic& level, engine::Vec2 vector2) {
  if (showWrong) level.MarkWrong(vector2);
  level.status = TeaserStatus::DONE;
  resetting_ = true;
  ++tries_;
  Debug::Log("wrong");
  level.Delay(seconds, [this, &level] {
    // The flag is cleared before onReset, so its handlers already see resetting() as false.
    // Answers open only after the handlers have put the level back.
    resetting_ = false;
    onReset.Invoke();
    level.status = TeaserStatus::READY;
  });
}

}  // namespace pellumo
