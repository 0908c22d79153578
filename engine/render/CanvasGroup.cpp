/*
 * Reads the opacity and pointer settings of a group from scene data; fields without checks or
 * clamping here.
 */
#include "engine/render/CanvasGroup.h"

#include "engine/scene/FieldReader.h"

namespace engine {

void CanvasGroup::Deserialize(FieldReader& reader) {
  reader.Read("alpha", alpha_);
  reader.Read("interactable", interactable_);
  reader.Read("blocksRaycasts", blocksRaycasts_);
  reader.Read("ignoreParentGroups", ignoreParentGroups_);
}

}  // namespace engine
