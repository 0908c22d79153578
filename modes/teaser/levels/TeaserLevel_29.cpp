/*
 * Checks a fixed sequence of presses on two buttons as it grows. Each accepted press is appended
 * to `compare`, and the joined text is matched against the allowed beginnings, so a mistake is
 * judged at the press that makes it. Reset puts presses, counters, picture and status back; it
 * runs on the first frame and whenever the TeaserRetryReset block fires.
 */
#include "modes/teaser/levels/TeaserLevel_29.h"

#include <algorithm>

#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "modes/teaser/blocks/TeaserRetryReset.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_29::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("orangeBtn", orangeBtn);
  reader.ReadRef("greenBtn", greenBtn);
  reader.ReadRef("green", green);
  reader.ReadRef("orangeText", orangeText);
  reader.ReadRef("greenText", greenText);
}

void TeaserLevel_29::OnCreate() {
  if (orangeBtn) listeners.Connect(orangeBtn->onClick, [this] { OnOrange(); });
  if (greenBtn) listeners.Connect(greenBtn->onClick, [this] { OnGreen(); });
  if (auto* reset = node()->GetComponent<TeaserRetryReset>()) listeners.Connect(reset->onReset, [this] { Reset(); });
}

void TeaserLevel_29::Reset() {
  compare.clear();
  isChange = false;
  if (orangeText) orangeText->SetText("");
  if (greenText) greenText->SetText("");
  if (green) green->SetSprite(CommonUtil::LoadTeaserImage("lvl_29_pic_1"));
  status = TeaserStatus::READY;
  // A switch back left over from the failed try could otherwise cut short the grey time of the
  // next one.
  colourChange_.Kill();
}

std::string TeaserLevel_29::Joined() const {
  std::string joined;
  for (const auto& press : compare) joined += (joined.empty() ? "" : ",") + press;
  return joined;
}

int TeaserLevel_29::Count(const char* press) const {
  return static_cast<int>(std::count(compare.begin(), compare.end(), std::string(press)));
}

void TeaserLevel_29::OnOrange() {
  if (status != TeaserStatus::READY) return;
  compare.push_back("1");
  if (orangeText) orangeText->SetText(std::to_string(Count("1")));
  const std::string joined = Joined();
  // Just the first three presses may be orange. A fourth, or one after a green press, gives a text
  // such as "1,1,1,2,1" and is wrong.
  if (joined != "1" && joined != "1,1" && joined != "1,1,1") ChooseWrong({0, 0});
}

void TeaserLevel_29::OnGreen() {
  if (status != TeaserStatus::READY) return;
  if (isChange) {
    // Recorded as "1", this makes "1,1,1,2,2,2,1", which OnOrange judges wrong, and the orange
    // counter goes to 4.
    OnOrange();  // the button is not green now
    return;
  }
  compare.push_back("2");
  if (greenText) greenText->SetText(std::to_string(Count("2")));
  const std::string joined = Joined();
  // Correct so far but unfinished: the first, second and fourth green presses. The third and the
  // fifth have their own cases below.
  if (joined == "1,1,1,2" || joined == "1,1,1,2,2" || joined == "1,1,1,2,2,2,2") return;
  if (joined == "1,1,1,2,2,2") {
    isChange = true;
    if (green) green->SetSprite(CommonUtil::LoadTeaserImage("lvl_29_pic_0"));
    // The handle is kept so that Reset can stop the delay.
    colourChange_ = Delay(kColourChangeSeconds, [this] {
      isChange = false;
      if (green) green->SetSprite(CommonUtil::LoadTeaserImage("lvl_29_pic_1"));
    });
    return;
  }
  if (joined == "1,1,1,2,2,2,2,2") {
    ChooseRight({0, 0});
    return;
  }
  ChooseWrong({0, 0});
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(29)
