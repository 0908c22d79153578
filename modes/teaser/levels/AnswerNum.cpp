/*
 * Reads a label's number once at Awake and afterwards only switches its order badge.
 */
#include "modes/teaser/levels/AnswerNum.h"

#include "engine/render/Text.h"
#include "engine/scene/Node.h"

namespace pellumo {

void AnswerNum::Awake() {
  // A text on the node itself wins over one on the child "Label"; with neither, num stays empty.
  if (const auto* own = node()->GetComponent<engine::Text>()) {
    num = own->text();
  } else if (const auto* label = node()->FindComponent<engine::Text>("Label")) {
    num = label->text();
  }
  tipNum = node()->Find("tipNum");
  selectIndex = tipNum ? tipNum->FindComponent<engine::Text>("selectIndex") : nullptr;
  // Starts the badge hidden at "-1", the same answer Place gives when there is no badge text.
  ShowPlace(-1);
}

void AnswerNum::ShowPlace(int place) {
  if (selectIndex) selectIndex->SetText(std::to_string(place));
  if (tipNum) tipNum->SetActive(place >= 0);
}

std::string AnswerNum::Place() const { return selectIndex ? selectIndex->text() : "-1"; }

}  // namespace pellumo
