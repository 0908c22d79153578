/*
 * Reads an answer from an input field and judges it through the level. The button and the field's
 * submit signal both lead to Confirm, which asks the subclass's Judge for right, wrong or no
 * answer and then places the mark. Number and text entries differ only in how they read their
 * answer and judge the text.
 */
#include "modes/teaser/blocks/TeaserEntry.h"

#include <cctype>
#include <charconv>

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/InputField.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

void TeaserEntry::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("inputField", inputField);
  reader.ReadRef("confirmBtn", confirmBtn);
  reader.ReadEnum("markAt", markAt,
                  {{"origin", MarkAt::origin}, {"field", MarkAt::field}, {"fieldStart", MarkAt::fieldStart}});
  reader.Read("clearOnWrong", clearOnWrong);
  if (!reader.Has("inputField")) reader.Fail("inputField", "an entry needs its input field");
  if (!reader.Has("confirmBtn")) reader.Fail("confirmBtn", "an entry needs its confirm button");
}

void TeaserEntry::Awake() {
  if (inputField) {
    // Taken once at creation, so MarkAt::fieldStart still gives this spot after the field has
    // moved.
    fieldStart_ = inputField->node()->localPosition();
    listeners.Connect(inputField->onSubmit, [this](const std::string&) { Confirm(); });
  }
  if (confirmBtn) listeners.OnClick(confirmBtn, [this] { Confirm(); });
}

engine::Vec2 TeaserEntry::MarkPosition() const {
  switch (markAt) {
    case MarkAt::field:
      return inputField ? inputField->node()->localPosition() : engine::Vec2{};
    case MarkAt::fieldStart:
      return fieldStart_;
    case MarkAt::origin:
      break;
  }
  return {};
}

void TeaserEntry::Confirm() {
  BaseTeaserTopic* level = topic();
  if (!level || !inputField) return;
  const std::optional<bool> right = Judge(inputField->text());
  // No answer at all ends here, before any mark, clearing or signal.
  if (!right) return;
  if (*right) {
    onRight.Invoke();
    level->ChooseRight(MarkPosition());
    return;
  }
  // Where the mark goes is read before the field changes.
  const engine::Vec2 at = MarkPosition();
  // The text is cleared only while the level still takes answers.
  if (clearOnWrong && level->status == TeaserStatus::READY) inputField->SetText("");
  level->ChooseWrong(at);
}

void TeaserNumberEntry::Deserialize(engine::FieldReader& reader) {
  TeaserEntry::Deserialize(reader);
  // The template value is read as an int and then widened to the long long that Judge compares.
  int value = 0;
  reader.Read("answer", value);
  answer = value;
}

// Accepts the text only if all of it, blanks aside, is one integer. " +42 " is trimmed, the plus
// is skipped and 42 results, while "-7" goes to from_chars whole.
std::optional<long long> TeaserNumberEntry::ParseInteger(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  // One sign at most: from_chars takes a minus itself, a plus is stepped over here.
  if (begin < end && text[begin] == '+') {
    ++begin;
    // Without this check "+-5" would be read as -5.
    if (begin < end && (text[begin] == '-' || text[begin] == '+')) return std::nullopt;
  }
  if (begin == end) return std::nullopt;
  long long value = 0;
  const auto [stop, error] = std::from_chars(text.data() + begin, text.data() + end, value);
  // "12a" fails because parsing stops before the end, and a number too large for long long fails
  // with an error.
  if (error != std::errc() || stop != text.data() + end) return std::nullopt;
  return value;
}

std::optional<bool> TeaserNumberEntry::Judge(const std::string& text) const {
  const auto value = ParseInteger(text);
  if (!value) return std::nullopt;
  return *value == answer;
}

void TeaserTextEntry::Deserialize(engine::FieldReader& reader) {
  TeaserEntry::Deserialize(reader);
  reader.Read("answer", answer);
}

}  // namespace pellumo
