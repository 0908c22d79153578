/*
 * Checks a typed answer, sent either by the button or by the input field's own submit. Both routes
 * end in Submit, which marks a wrong text at once and a right one after showing the answer
 * picture.
 */
#include "modes/teaser/levels/TeaserLevel_96.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/InputField.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_96::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("submitBtn", submitBtn);
  reader.ReadRef("input", input);
  reader.ReadRef("awswer", awswer);
}

void TeaserLevel_96::OnCreate() {
  if (awswer) awswer->SetActive(false);
  if (input) inputPos = input->node()->localPosition();
  listeners.OnClick(submitBtn, [this] { Submit(); });
  if (input) listeners.Connect(input->onSubmit, [this](const std::string&) { Submit(); });
}

void TeaserLevel_96::Submit() {
  // answered_ blocks a second submit during the one-second wait; a wrong try leaves it unset.
  if (!input || answered_ || status != TeaserStatus::READY) return;
  // The match is exact: "08" or "8 " is wrong.
  if (input->text() != ANSWER) {
    ChooseWrong(inputPos);
    return;
  }
  answered_ = true;
  if (awswer) awswer->SetActive(true);
  Delay(kShowSeconds, [this] { ChooseRight(inputPos); });
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(96)
