/*
 * Jump starts the cat's Parabola and greys the button, OnCollision brings the cat to full scale,
 * and FixedUpdate judges the flight. A cat below kFallenY is put back for another try; one that
 * jumped at full size and is at the wall is right.
 */
#include "modes/teaser/levels/TeaserLevel_80.h"

#include "core/bus/EventDispatcher.h"
#include "core/util/CommonUtil.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/widgets/Button.h"
#include "modes/teaser/levels/Parabola.h"

namespace pellumo {

void TeaserLevel_80::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("jumpBtn", jumpBtn);
  reader.ReadRef("mushroom", mushroom);
  reader.ReadRef("cat", cat);
}

void TeaserLevel_80::OnCreate() {
  isRight = false;
  if (!cat || !jumpBtn) return;
  initPos = cat->localPosition();
  parabola = cat->GetOrAddComponent<Parabola>();
  listeners.Listen(GlobalDispatcher::Instance(), EventType::TEASER_COLLISION_ENTER,
                   EventListener::Of(this, &TeaserLevel_80::OnCollision));
  listeners.OnClick(jumpBtn, [this] { Jump(); });
}

void TeaserLevel_80::OnCollision(const BaseEvent&) {
  if (mushroom) mushroom->SetActive(false);
  if (cat) cat->SetLocalScale({1, 1});
}

void TeaserLevel_80::Jump() {
  // No null tests are needed: the click is connected only after OnCreate has found cat and jumpBtn
  // and set parabola.
  parabola->isShot = true;
  CommonUtil::SetGray(jumpBtn, true, false);
  const engine::Vec2 scale = cat->localScale();
  // An exact comparison works because OnCollision sets the scale to exactly 1.
  if (scale.x != 1 || scale.y != 1) {
    ChooseWrong({});  // the jump goes ahead with the small cat's push
    return;
  }
  isRight = true;
  parabola->resistance = kGoodResistance;
}

void TeaserLevel_80::FixedUpdate() {
  if (!cat || !parabola) return;
  const engine::Vec2 at = cat->localPosition();
  // Tested first, since a fallen cat at (230, -701) would also meet the wall test. There, (230,
  // 200) has landed but (230, 260) is still too high.
  if (at.y < kFallenY) {
    parabola->Reset();
    CommonUtil::SetGray(jumpBtn, false, true);
    cat->SetActive(true);
    cat->SetLocalPosition(initPos);
  } else if (isRight && at.x >= kWallX && at.y <= kWallY) {
    parabola->isShot = false;
    ChooseRight(at);
  }
}

void RegisterTeaserLevel_80() {
  engine::ComponentRegistry::Instance().Register<TeaserLevel_80>("TeaserLevel_80");
  engine::ComponentRegistry::Instance().Register<Parabola>("Parabola");
}

}  // namespace pellumo
