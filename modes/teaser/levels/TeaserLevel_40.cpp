/*
 * Runs a counter that skips a number and judges it on the green press. OnOrange moves
 * clickOrangeCount on, OnGreen compares it with kGoal, and Reset starts a try, both on the first
 * frame and when the TeaserRetryReset block fires.
 */
#include "modes/teaser/levels/TeaserLevel_40.h"

#include <string>

#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "modes/teaser/blocks/TeaserRetryReset.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_40::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("orangeBtn", orangeBtn);
  reader.ReadRef("greenBtn", greenBtn);
  reader.ReadRef("orangeText", orangeText);
  reader.ReadRef("greenText", greenText);
}

void TeaserLevel_40::OnCreate() {
  if (orangeBtn) listeners.Connect(orangeBtn->onClick, [this] { OnOrange(); });
  if (greenBtn) listeners.Connect(greenBtn->onClick, [this] { OnGreen(); });
  if (auto* reset = node()->GetComponent<TeaserRetryReset>()) listeners.Connect(reset->onReset, [this] { Reset(); });
}

void TeaserLevel_40::Reset() {
  clickOrangeCount = 0;
  if (orangeText) orangeText->SetText("");
  if (greenText) greenText->SetText("");
  // Both press handlers ignore input unless the status is READY, so this reopens the level.
  status = TeaserStatus::READY;
}

void TeaserLevel_40::OnOrange() {
  if (status != TeaserStatus::READY) return;
  // Ten presses give 1, 2, 3, 4, 6, 7, 8, 9, 10, 11.
  clickOrangeCount = clickOrangeCount == 4 ? 6 : clickOrangeCount + 1;
  if (orangeText) orangeText->SetText(std::to_string(clickOrangeCount));
}

void TeaserLevel_40::OnGreen() {
  if (status != TeaserStatus::READY) return;
  if (greenText) greenText->SetText("1");
  // The match is exact: an eleventh orange press makes 12, and green is then wrong.
  if (clickOrangeCount == kGoal) {
    ChooseRight({0, 0});
  } else {
    ChooseWrong({0, 0});
  }
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(40)
