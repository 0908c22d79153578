/*
 * Polls the egg's position each Update and starts a delay when it leaves the shade. `isOut` marks
 * an outing whose delay has already been started, so the delay isn't restarted on each frame. Fry
 * looks at the position again before it swaps the eggs and reports the level right.
 */
#include "modes/teaser/levels/TeaserLevel_65.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_65::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("eggRed", eggRed);
  reader.ReadRef("meltedEgg", meltedEgg);
  reader.ReadRef("sun", sun);
}

void TeaserLevel_65::OnCreate() {
  if (meltedEgg) meltedEgg->SetActive(false);
  Pulse(true);
}

// The sun's tweens belong to the sun, a child of the level: they end with it.
void TeaserLevel_65::Pulse(bool grow) {
  if (!sun) return;
  const engine::Vec2 to = grow ? engine::Vec2{1, 1} : engine::Vec2{0.8f, 0.8f};
  // Each pulse starts the opposite one as it ends, so a full cycle takes 3 seconds.
  engine::tween::Scale(sun, to, kPulseSeconds).OnComplete([this, grow] { Pulse(!grow); });
}

void TeaserLevel_65::Update() {
  if (status != TeaserStatus::READY || !eggRed || !eggRed->rt()->activeSelf()) return;
  if (!IsOut(eggRed->GetPos())) {
    isOut = false;
    return;
  }
  if (isOut) return;
  isOut = true;
  // Coming back doesn't stop the delay; the next outing does. Out at 0, back at 1 and out again at
  // 1.5 seconds, the egg fries at 3.5, not at 2.
  timer_.Kill();
  timer_ = Delay(kFrySeconds, [this] { Fry(); });
}

void TeaserLevel_65::Fry() {
  // If the egg is back in the shade when the delay ends, nothing happens.
  if (!eggRed || !IsOut(eggRed->GetPos()) || status != TeaserStatus::READY) return;
  const engine::Vec2 at = eggRed->GetPos();
  eggRed->rt()->SetActive(false);
  if (meltedEgg) {
    meltedEgg->SetActive(true);
    meltedEgg->SetLocalPosition(at);
  }
  ChooseRight(at);
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(65)
