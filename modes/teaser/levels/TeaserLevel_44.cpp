/*
 * Counts taps on a button down to zero, fading the image at each one, and reports the level right
 * when the count runs out.
 */
#include "modes/teaser/levels/TeaserLevel_44.h"

#include <algorithm>

#include "engine/render/Image.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_44::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("cigaretteBtn", cigaretteBtn);
  reader.ReadRef("cigaretteImg", cigaretteImg);
}

void TeaserLevel_44::OnCreate() {
  if (cigaretteBtn) listeners.Connect(cigaretteBtn->onClick, [this] { OnTap(); });
}

void TeaserLevel_44::OnTap() {
  if (!cigaretteImg) return;
  --alphaCount;
  // The cast makes this a float division: 2 / 3 as integers would be 0. The max stops further taps
  // from giving a negative opacity.
  cigaretteImg->SetColor({1, 1, 1, static_cast<float>(std::max(alphaCount, 0)) / kTaps});
  if (alphaCount <= 0) ChooseRight(LevelPosition(cigaretteImg->node()));
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(44)
