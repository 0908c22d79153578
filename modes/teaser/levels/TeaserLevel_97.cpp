/*
 * Writes the level's own title over the title text, if there is one.
 */
#include "modes/teaser/levels/TeaserLevel_97.h"

#include "engine/render/Text.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_97::OnCreate() {
  if (teaserTitle) teaserTitle->SetText(TITLE);
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(97)
