/*
 * Runs a waiting clock that is polled each Update and restarted by taps. `time` holds the start of
 * the wait, and `status` decides whether the clock and the button count at all. A tap takes the
 * level out of READY, and a delayed step puts it back.
 */
#include "modes/teaser/levels/TeaserLevel_57.h"

#include <cmath>

#include "core/util/CommonUtil.h"
#include "core/widgets/UIEventListener.h"
#include "engine/render/Image.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

namespace {
double GameClock() { return engine::Engine::Get().time().time; }
}  // namespace

void TeaserLevel_57::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("btn", btn);
  reader.ReadRef("earth", earth);
}

void TeaserLevel_57::OnCreate() {
  if (btn) listeners.Connect(btn->OnClick, [this](engine::Node*) { OnTap(); });
}

void TeaserLevel_57::OnFirstFrame() { time = GameClock(); }

void TeaserLevel_57::Update() {
  if (status != TeaserStatus::READY) return;
  // The floor makes this eleven full seconds: 10.9 gives 10, which isn't more than 10, while 11.0
  // gives 11.
  if (std::floor(GameClock() - time) > kWaitSeconds) ChooseRight(EarthPosition());
}

void TeaserLevel_57::OnTap() {
  if (status != TeaserStatus::READY) return;
  ChooseWrong(EarthPosition());
  // Set after the wrong report; until the delay ends, it makes Update and further taps return at
  // once.
  status = TeaserStatus::DONE;
  if (earth) earth->SetSprite(CommonUtil::LoadTeaserImage("lvl_57_pic_3"));
  Delay(0.5f, [this] {
    status = TeaserStatus::READY;
    // Without this the time before the tap would still count: after a tap at 9 seconds, the level
    // would be right about 2 seconds later.
    time = GameClock();
    if (earth) earth->SetSprite(CommonUtil::LoadTeaserImage("lvl_57_pic_2"));
  });
}

engine::Vec2 TeaserLevel_57::EarthPosition() const { return earth ? LevelPosition(earth->node()) : engine::Vec2{}; }

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(57)
