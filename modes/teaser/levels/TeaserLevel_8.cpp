/*
 * Right results from the pieces arrive in OnChooseAnswer, which swaps the owl's sprite and
 * finishes the level at the reported point; a tap on the tree goes straight to ChooseWrong.
 */
#include "modes/teaser/levels/TeaserLevel_8.h"

#include "core/bus/BaseEvent.h"
#include "core/util/CommonUtil.h"
#include "core/widgets/UIEventListener.h"
#include "engine/render/Image.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserChooseResultEventData.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_8::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("owl", owl);
  reader.ReadRef("tree", tree);
}

void TeaserLevel_8::OnCreate() {
  if (!tree) return;
  auto* listener = tree->GetOrAddComponent<UIEventListener>();
  listeners.Connect(listener->OnClick, [this](engine::Node* tapped) { ChooseWrong(LevelPosition(tapped)); });
}

void TeaserLevel_8::OnChooseAnswer(const BaseEvent& e) {
  const auto* data = e.Get<TeaserChooseResultEventData>();
  // Wrong results stop here without a report of their own, as do events without this payload and
  // those outside READY.
  if (!data || !data->isRight || status != TeaserStatus::READY) return;
  if (owl) owl->SetSprite(CommonUtil::LoadTeaserImage("lvl_8_pic_2"));
  ChooseRight(data->vector2);
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(8)
