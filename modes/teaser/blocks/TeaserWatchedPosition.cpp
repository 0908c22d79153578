/*
 * Polls a piece's position and fires when it lies in a box. Deserialize fills in the box and the
 * reactions, Awake puts the piece in a handle, and Update runs the test and then the reactions in
 * a fixed order.
 */
#include "modes/teaser/blocks/TeaserWatchedPosition.h"

#include <vector>

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/BaseTeaserTopic.h"
#include "modes/teaser/TeaserDragUI.h"

namespace pellumo {

void TeaserWatchedPosition::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("piece", piece);
  std::vector<float> box;
  reader.Read("box", box);
  if (box.size() == 4) {
    minX = box[0];
    minY = box[1];
    maxX = box[2];
    maxY = box[3];
  } else {
    reader.Fail("box", "a watched position needs a box [minX, minY, maxX, maxY]");
  }
  reader.Read("inclusive", inclusive);
  reader.Read("freeze", freeze);
  if (reader.Has("placeAt")) {
    reader.Read("placeAt", placeAt);
    hasPlace = true;
  }
  reader.Read("solve", solve);
  reader.Read("once", once);
  if (!reader.Has("piece")) reader.Fail("piece", "a watched position needs the piece it watches");
}

// The bounds matter for pieces that stop exactly on an edge: with maxX 10, a piece at x 10 is
// inside when inclusive and outside when not.
bool TeaserWatchedPosition::Inside(engine::Vec2 p) const {
  if (inclusive) return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
  return p.x > minX && p.x < maxX && p.y > minY && p.y < maxY;
}

void TeaserWatchedPosition::Update() {
  // The piece is fetched through the handle each frame, so a piece destroyed during play ends the
  // watch instead of leaving a dangling pointer.
  TeaserDragUI* watched = watched_.Get();
  if (!watched || (once && entered_)) return;
  BaseTeaserTopic* level = topic();
  if (!level || level->status != TeaserStatus::READY || !Inside(watched->GetPos())) return;
  entered_ = true;
  if (freeze) watched->SetIsEnableDrag(false);
  // The jump comes before onEnter and the judgement, so both work with the final place and not
  // with the point where the piece entered.
  if (hasPlace) watched->rt()->SetLocalPosition(placeAt);
  onEnter.Invoke(watched);
  if (solve) level->ChooseRight(watched->rt()->anchoredPosition());
}

}  // namespace pellumo
