/*
 * OnTap builds a comma-separated answer in tap order and numbers each label from selectIndex;
 * Submit compares the whole string with ANSWER. A wrong answer resets the count, badges, title and
 * string together, so the next try starts from place 1.
 */
#include "modes/teaser/levels/TeaserLevel_83.h"

#include "core/widgets/UIEventListener.h"
#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "modes/teaser/TeaserController.h"
#include "modes/teaser/levels/AnswerNum.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_83::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRefs("clickListeners", clickListeners);
  reader.ReadRef("submitBtn", submitBtn);
}

void TeaserLevel_83::OnCreate() {
  selectIndex = 0;
  answer.clear();
  listeners.OnClick(submitBtn, [this] { Submit(); });
  for (engine::Node* labelNode : clickListeners) {
    if (!labelNode) continue;
    AnswerNum* label = labelNode->GetOrAddComponent<AnswerNum>();
    labels_.push_back(label);
    auto* tap = labelNode->GetOrAddComponent<UIEventListener>();
    listeners.Connect(tap->OnClick, [this, label](engine::Node*) { OnTap(*label); });
  }
}

void TeaserLevel_83::OnTap(AnswerNum& label) {
  if (status != TeaserStatus::READY) return;
  // With selectIndex at 2, the label showing 2 is ignored, but the one showing 1 goes on, becomes
  // 3 and is appended again.
  if (label.Place() == std::to_string(selectIndex)) return;  // the label tapped last
  ++selectIndex;
  label.ShowPlace(selectIndex);
  if (teaserTitle) teaserTitle->SetText(TIPS);
  // The comma goes only between numbers, so 2 then 40 gives "2,40", the form ANSWER uses.
  if (!answer.empty()) answer += ",";
  answer += label.num;
}

void TeaserLevel_83::Submit() {
  if (status != TeaserStatus::READY) return;
  selectIndex = 0;
  if (answer == ANSWER) {
    // Dropping the connections first leaves no tap or submit to reach a solved level.
    listeners.Release();
    ChooseRight({});
    return;
  }
  for (AnswerNum* label : labels_) label->ShowPlace(-1);
  if (teaserTitle) teaserTitle->SetText(TeaserController::Instance().GetLevelTitle());
  answer.clear();
  ChooseWrong({});
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(83)
