/*
 * Keeps a counter that two buttons change and a text shows. Both buttons work only while the level
 * is READY, and each redraws the text after its change. Only the thousand button reports the level
 * right; counting up to 1000 with the other one just shows the number.
 */
#include "modes/teaser/levels/TeaserLevel_59.h"

#include <string>

#include "core/widgets/UIEventListener.h"
#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_59::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("normalBtn", normalBtn);
  reader.ReadRef("thousandBtn", thousandBtn);
  reader.ReadRef("countText", countText);
  reader.ReadRef("display", display);
}

void TeaserLevel_59::OnCreate() {
  if (normalBtn) {
    listeners.Connect(normalBtn->OnClick, [this](engine::Node*) {
      if (status != TeaserStatus::READY) return;
      ++count;
      ShowCount();
    });
  }
  if (thousandBtn) {
    listeners.Connect(thousandBtn->OnClick, [this](engine::Node*) {
      if (status != TeaserStatus::READY) return;
      // Sets the count, whatever it was: 37 becomes 1000, not 1037.
      count = 1000;
      ShowCount();
      ChooseRight({0, 0});
    });
  }
  if (display) {
    // The display is a plain node, so it gets a tap listener here if it has none.
    auto* tap = display->GetOrAddComponent<UIEventListener>();
    listeners.Connect(tap->OnClick, [this](engine::Node* screen) { ChooseWrong(LevelPosition(screen)); });
  }
}

void TeaserLevel_59::OnFirstFrame() {
  count = 0;
  ShowCount();
}

void TeaserLevel_59::ShowCount() {
  if (countText) countText->SetText(std::to_string(count));
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(59)
