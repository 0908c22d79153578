/*
 * Both masks share one callback: cleanNum counts finished erasures, and the second reports the
 * level right at the origin.
 */
#include "modes/teaser/levels/TeaserLevel_67.h"

#include "engine/scene/FieldReader.h"
#include "modes/teaser/EraseMask.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_67::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("dirtyMask1", dirtyMask1);
  reader.ReadRef("dirtyMask2", dirtyMask2);
}

void TeaserLevel_67::OnCreate() {
  for (EraseMask* mask : {dirtyMask1, dirtyMask2})
    if (mask) mask->eraserEndEvent = [this](EraseMask* done) { OnClean(done); };
}

void TeaserLevel_67::OnDestroy() {
  // The callbacks capture this, so they are detached before the base teardown; one firing later
  // would call into a destroyed level.
  for (EraseMask* mask : {dirtyMask1, dirtyMask2})
    if (mask) mask->eraserEndEvent = nullptr;
  BaseTeaserTopic::OnDestroy();
}

void TeaserLevel_67::OnClean(EraseMask*) {
  ++cleanNum;
  if (cleanNum >= 2) ChooseRight({0, 0});
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(67)
