/*
 * Tracks which pieces are pressed and judges the level right once all are down together. Each
 * piece's mouse events carry its index, which is also its place in held.
 */
#include "modes/teaser/blocks/TeaserHoldTogether.h"

#include <algorithm>

#include "core/widgets/UIEventListener.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

void TeaserHoldTogether::Deserialize(engine::FieldReader& reader) {
  reader.ReadRefs("pieces", pieces);
  reader.Read("wrongOnLetGo", wrongOnLetGo);
  if (!reader.Has("pieces")) reader.Fail("pieces", "a hold-together block needs the pieces to hold");
}

void TeaserHoldTogether::Awake() {
  // Sized before the listeners are connected, since OnDown and OnUp index into it.
  held.assign(pieces.size(), false);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    auto* listener = pieces[i]->GetOrAddComponent<UIEventListener>();
    listeners.Connect(listener->OnMouseDown, [this, i](engine::Node*) { OnDown(i); });
    listeners.Connect(listener->OnMouseUp, [this, i](engine::Node*) { OnUp(i); });
  }
}

void TeaserHoldTogether::OnDown(std::size_t i) {
  held[i] = true;
  BaseTeaserTopic* level = topic();
  if (!level || pieces.empty()) return;
  // With two pieces, pressing the first gives {true, false} and nothing happens; pressing the
  // second completes it.
  if (std::all_of(held.begin(), held.end(), [](bool h) { return h; })) level->ChooseRight({0, 0});
}

void TeaserHoldTogether::OnUp(std::size_t i) {
  if (!held[i]) return;
  held[i] = false;
  BaseTeaserTopic* level = topic();
  // Lifting the fingers after a right answer must not count as a wrong try.
  if (level && wrongOnLetGo && !level->solved() && level->status == TeaserStatus::READY) level->ChooseWrong({0, 0});
}

}  // namespace pellumo
