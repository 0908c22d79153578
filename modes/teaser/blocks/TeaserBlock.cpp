/*
 * Finds the level a block judges through, searching upward on every call and logging a missing
 * level only the first time.
 */
#include "modes/teaser/blocks/TeaserBlock.h"

#include "core/boot/Debug.h"
#include "engine/scene/Node.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

BaseTeaserTopic* TeaserBlock::topic() {
  auto* found = node()->GetComponentInParent<BaseTeaserTopic>();
  if (!found && !reported_) {
    reported_ = true;
    Debug::LogError("teaser block>>>>>> " + node()->Path() + " is not inside a level (no BaseTeaserTopic above it)");
  }
  return found;
}

}  // namespace pellumo
