/*
 * Drives one answer choice through its cycle: SetInfo fills it and makes it tappable, a tap
 * dispatches its value, and ShowResult locks and marks it until the next SetInfo. Most template
 * references are checked for null before use, so a template may leave out parts such as the
 * opponent's mark.
 */
#include "core/widgets/ChoiceItem.h"

#include "core/util/CommonUtil.h"
#include "core/bus/EventDispatcher.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "engine/widgets/Button.h"

namespace pellumo {

namespace {
constexpr const char* kLetters[] = {"A", "B", "C", "D"};

void ShowIcon(engine::Image* icon, const char* picture, bool visible) {
  if (!icon) return;
  // The sprite is set before the native size, which is taken from it, and both happen even when
  // the icon ends up hidden.
  icon->SetSprite(CommonUtil::LoadImage(picture));
  icon->SetNativeSize();
  icon->node()->SetActive(visible);
}
}  // namespace

void ChoiceItem::Deserialize(engine::FieldReader& reader) {
  Component::Deserialize(reader);
  reader.ReadRef("background", background_);
  reader.ReadRef("letter", letter_);
  reader.ReadRef("text", text_);
  reader.ReadRef("resultIcon", resultIcon_);
  reader.ReadRef("otherResultIcon", otherResultIcon_);
  reader.ReadRef("group", group_);
}

void ChoiceItem::Awake() { button_ = node()->GetComponent<engine::Button>(); }

void ChoiceItem::OnEnable() {
  // The callback captures `this`, so OnDisable releases it; enabling again registers it anew.
  listeners_.OnClick(button_, [this] { OnClick(); });
}

void ChoiceItem::OnDisable() { listeners_.Release(); }

void ChoiceItem::OnClick() {
  if (isShowResult) return;
  GlobalDispatcher::Instance().DispatchEvent(EventType::CHOOSE_ANSWER, value);
}

void ChoiceItem::SetTextColor(engine::Colorf color) {
  if (letter_) letter_->SetColor(color);
  if (text_) text_->SetColor(color);
}

void ChoiceItem::SetInfo(const wire::QuizChoiceItem& data, int index) {
  // Index 2 shows "C"; 4 or -1 shows an empty letter instead of reading outside kLetters.
  if (letter_) letter_->SetText(index >= 0 && index < 4 ? kLetters[index] : "");
  if (text_) CommonUtil::SetTextWithEllipsis(text_, data.desc);
  value = data.value;
  isShowResult = false;
  SetTextColor(engine::Colorf::Black());
  if (background_) background_->SetColor(engine::Colorf::White());
  if (resultIcon_) resultIcon_->node()->SetActive(false);
  if (otherResultIcon_) otherResultIcon_->node()->SetActive(false);
  if (group_) group_->SetAlpha(1);
}

void ChoiceItem::ShowResult(bool right, bool displayIcon, bool changeColor, bool isMe) {
  // Set whatever the display flags are, so even a call that shows nothing blocks further taps.
  isShowResult = true;
  engine::Image* icon = isMe ? resultIcon_ : otherResultIcon_;
  if (right) {
    ShowIcon(icon, isMe ? "topic_right" : "topic_other_right", displayIcon);
    if (changeColor) ShowRight();
  } else {
    ShowIcon(icon, "topic_wrong", displayIcon);
    // Only the background changes here; letter and text keep their colour, unlike in ShowRight.
    if (changeColor && background_) background_->SetColor(kWrongColor);
  }
}

// Leaves isShowResult alone, so a choice painted only through this method still reacts to taps.
void ChoiceItem::ShowRight() {
  if (background_) background_->SetColor(kRightColor);
  SetTextColor(engine::Colorf::White());
}

}  // namespace pellumo
