/*
 * Races a linear car tween against a chain of one-second Ticks. OnCarTap starts both, or only the
 * tween if the watch is already broken. When Tick brings time to 0 it kills the tween, reports
 * wrong and schedules Reset. The third OnTimeTap stops the chain instead, which leaves Update to
 * report right once the car reaches TARGET_X.
 */
#include "modes/teaser/levels/TeaserLevel_68.h"

#include "core/util/CommonUtil.h"
#include "core/widgets/UIEventListener.h"
#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_68::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("timeText", timeText);
  reader.ReadRef("watchCracked1", watchCracked1);
  reader.ReadRef("watchCracked2", watchCracked2);
  reader.ReadRef("watchNormal", watchNormal);
  reader.ReadRef("watchBroken", watchBroken);
  reader.ReadRef("car", car);
}

void TeaserLevel_68::OnCreate() {
  if (car) {
    cardInitPos = car->localPosition();
    carListener = car->GetOrAddComponent<UIEventListener>();
    listeners.Connect(carListener->OnClick, [this](engine::Node*) {
      // The connection stays in place between tries; the flag limits each try to one drive until
      // Reset sets it again.
      if (carTapOn_) OnCarTap();
    });
  }
  if (timeText) {
    timeListener = timeText->node()->GetOrAddComponent<UIEventListener>();
    listeners.Connect(timeListener->OnClick, [this](engine::Node*) { OnTimeTap(); });
  }
  Reset();
}

void TeaserLevel_68::Reset() {
  for (engine::Node* n : {watchCracked1, watchCracked2, watchBroken})
    if (n) n->SetActive(false);
  if (watchNormal) watchNormal->SetActive(true);
  isWatchBroken = false;
  time = TOTAL_TIME;
  timeClickNum = 0;
  if (car) {
    // The tween goes first: left running, it would overwrite the restored x.
    drive_.Kill();
    car->SetLocalPosition(cardInitPos);
  }
  ShowTime();
  carTapOn_ = true;
}

void TeaserLevel_68::OnCarTap() {
  if (status != TeaserStatus::READY || !car) return;
  carTapOn_ = false;
  // Ticks at 1, 2 and 3 s take time from 3 to 2, 1 and 0, when the linear 4 s drive is only three
  // quarters done.
  if (!isWatchBroken) countdown_ = Delay(1, [this] { Tick(); });
  drive_ = engine::tween::LocalMoveX(car, TARGET_X, kDriveSeconds).SetEase(engine::Ease::kLinear);
}

void TeaserLevel_68::Tick() {
  if (isWatchBroken || status != TeaserStatus::READY) return;
  --time;
  ShowTime();
  if (time > 0) {
    countdown_ = Delay(1, [this] { Tick(); });
    return;
  }
  drive_.Kill();
  ChooseWrong(CarPosition());
  Delay(1, [this] { Reset(); });
}

void TeaserLevel_68::OnTimeTap() {
  if (status != TeaserStatus::READY || isWatchBroken) return;
  ++timeClickNum;
  if (timeClickNum == 1 && watchCracked1) watchCracked1->SetActive(true);
  if (timeClickNum == 2 && watchCracked2) watchCracked2->SetActive(true);
  if (timeClickNum < kTapsToBreak) return;
  isWatchBroken = true;
  if (watchBroken) watchBroken->SetActive(true);
  for (engine::Node* n : {watchNormal, watchCracked1, watchCracked2})
    if (n) n->SetActive(false);
  // A Tick still pending would write the time back over the emptied text.
  StopCountdown();
  if (timeText) timeText->SetText("");
}

void TeaserLevel_68::StopCountdown() { countdown_.Kill(); }

void TeaserLevel_68::ShowTime() {
  if (timeText) timeText->SetText(CommonUtil::GetMSTime(time));
}

void TeaserLevel_68::Update() {
  if (!isWatchBroken || !car || status != TeaserStatus::READY) return;
  if (car->localPosition().x >= TARGET_X) {
    // Clearing the flag makes the test at the top fail on the next frame, so one arrival is
    // reported once.
    isWatchBroken = false;
    ChooseRight(CarPosition());
  }
}

engine::Vec2 TeaserLevel_68::CarPosition() const { return car ? car->localPosition() : engine::Vec2{}; }

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(68)
