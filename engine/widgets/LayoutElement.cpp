/*
 * Copies the template's layout wishes into public fields, which LayoutGroup::Children reads afresh
 * whenever a group measures or places its children.
 */
#include "engine/widgets/LayoutElement.h"

#include "engine/scene/FieldReader.h"

namespace engine {

void LayoutElement::Deserialize(FieldReader& reader) {
  reader.Read("preferredWidth", preferredWidth);
  reader.Read("preferredHeight", preferredHeight);
  reader.Read("flexibleWidth", flexibleWidth);
  reader.Read("flexibleHeight", flexibleHeight);
  reader.Read("ignoreLayout", ignoreLayout);
}

}  // namespace engine
