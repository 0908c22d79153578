#pragma once

#include <optional>
#include <string>

#include "engine/base/Math.h"
#include "engine/base/Signal.h"
#include "modes/teaser/blocks/TeaserBlock.h"

namespace engine {
class Button;
class InputField;
}  // namespace engine

namespace pellumo {

// What the two entry blocks share: a text field and a button (Enter in the field counts as the
// button). The button asks the block to judge what was typed; the mark goes where `markAt` says.
//
// Template fields: inputField (path of an InputField), confirmBtn (path of a Button),
// markAt ("origin": (0, 0), the default; "field": where the field is now; "fieldStart": where
// the field was when the level was made), clearOnWrong (bool; the default depends on the block).
class TeaserEntry : public TeaserBlock {
 public:
  enum class MarkAt { origin, field, fieldStart };

  engine::InputField* inputField = nullptr;
  engine::Button* confirmBtn = nullptr;
  MarkAt markAt = MarkAt::origin;
  bool clearOnWrong = false;

  // Runs just before a right judgement (a level's own "before judging" step).
  engine::Signal<> onRight;

  // Judges the field's text now, as the button does.
  void Confirm();
  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;
  // Whether `text` is right; nullopt when it is not an answer at all (nothing is judged then).
  virtual std::optional<bool> Judge(const std::string& text) const = 0;

 private:
  engine::Vec2 MarkPosition() const;
  engine::Vec2 fieldStart_;
};

// Number entry: the field read as a decimal integer (blanks around it and a leading sign allowed)
// against `answer`. A wrong number is wrong and, by default, clears the field; an entry that is
// not an integer (an empty one included) is not judged at all: no mark, no hint, the text stays.
//
// Template fields: those of TeaserEntry (clearOnWrong defaults to true) and answer (int).
class TeaserNumberEntry : public TeaserEntry {
 public:
  TeaserNumberEntry() { clearOnWrong = true; }
  long long answer = 0;

  // The integer `text` is, or nullopt.
  static std::optional<long long> ParseInteger(const std::string& text);
  void Deserialize(engine::FieldReader& reader) override;

 protected:
  std::optional<bool> Judge(const std::string& text) const override;
};

// Text entry: the field's text compared exactly (case and blanks count) with `answer`; the field
// keeps its text unless clearOnWrong.
//
// Template fields: those of TeaserEntry (clearOnWrong defaults to false) and answer (string).
class TeaserTextEntry : public TeaserEntry {
 public:
  std::string answer;
  void Deserialize(engine::FieldReader& reader) override;

 protected:
  std::optional<bool> Judge(const std::string& text) const override { return text == answer; }
};

}  // namespace pellumo
