/*
 * Connects one click handler to every choice and sorts each tap into right or wrong. Deserialize
 * fills the set, Awake connects it, and OnTap asks IsTarget about the tapped node before handing
 * the position to the level.
 */
#include "modes/teaser/blocks/TeaserTapChoice.h"

#include "core/widgets/UIEventListener.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

void TeaserTapChoice::Deserialize(engine::FieldReader& reader) {
  reader.ReadRefs("choices", choices);
  reader.ReadRef("target", target);
  reader.Read("targetName", targetName);
  if (!reader.Has("target") && !reader.Has("targetName")) reader.Fail("target", "a tap choice needs a target or a targetName");
}

bool TeaserTapChoice::IsTarget(const engine::Node* choice) const {
  // Either match is enough, so with both fields given two different choices can be right. The
  // empty check keeps an unset targetName from matching a node without a name.
  return choice && (choice == target || (!targetName.empty() && choice->name() == targetName));
}

void TeaserTapChoice::Awake() {
  for (engine::Node* choice : choices) {
    auto* listener = choice->GetOrAddComponent<UIEventListener>();
    listeners.Connect(listener->OnClick, [this](engine::Node* tapped) { OnTap(tapped); });
  }
}

void TeaserTapChoice::OnTap(engine::Node* choice) {
  BaseTeaserTopic* level = topic();
  if (!level) return;
  if (IsTarget(choice)) {
    level->ChooseRight(level->LevelPosition(choice));
  } else {
    level->ChooseWrong(level->LevelPosition(choice));
  }
}

}  // namespace pellumo
