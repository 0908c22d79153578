/*
 * Makes a tap on any listed object a wrong answer, through one click handler per object.
 */
#include "modes/teaser/blocks/TeaserWrongTaps.h"

#include "core/widgets/UIEventListener.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

void TeaserWrongTaps::Deserialize(engine::FieldReader& reader) {
  reader.ReadRefs("objects", objects);
  if (!reader.Has("objects")) reader.Fail("objects", "wrong taps need the objects that are wrong to tap");
}

void TeaserWrongTaps::Awake() {
  for (engine::Node* object : objects) {
    auto* listener = object->GetOrAddComponent<UIEventListener>();
    listeners.Connect(listener->OnClick, [this](engine::Node* tapped) {
      // The level is looked up at the time of the tap, and the tapped node comes from the
      // listener, so the same handler body serves the whole list.
      BaseTeaserTopic* level = topic();
      if (level) level->ChooseWrong(level->LevelPosition(tapped));
    });
  }
}

}  // namespace pellumo
