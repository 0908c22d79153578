// Input fields focused by a tap, typed into through text events, edited with keys, submitted.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/input/EventSystem.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/testing/TestDriver.h"
#include "engine/widgets/InputField.h"

using engine::InputField;
using engine::Key;
using engine::TestDriver;
using nlohmann::json;

namespace {

// A number entry (integer, at most four characters), a name entry and a button elsewhere.
const json kForm = json::parse(R"({
  "name": "Form", "rect": {"anchor": "stretch"},
  "children": [
    {"name": "Number", "rect": {"pos": [0, 200], "size": [300, 80]},
     "components": [{"type": "Image"},
                    {"type": "InputField", "contentType": "integer", "characterLimit": 4, "placeholder": "Number/Hint"}],
     "children": [{"name": "Text", "rect": {"anchor": "stretch"}, "components": [{"type": "Text", "color": "#3B3F5C"}]},
                  {"name": "Hint", "rect": {"anchor": "stretch"}, "components": [{"type": "Text", "text": "Your answer"}]}]},
    {"name": "Name", "rect": {"pos": [0, 0], "size": [300, 80]},
     "components": [{"type": "Image"}, {"type": "InputField", "characterLimit": 5, "textComponent": "Name/Label"}],
     "children": [{"name": "Label", "rect": {"anchor": "stretch"}, "components": [{"type": "Text"}]}]},
    {"name": "Elsewhere", "rect": {"pos": [0, -300], "size": [300, 80]}, "components": [{"type": "Image"}]}
  ]
})");

// Boots the form afresh for each test and records what its two input fields report. Both fields
// write to the same three lists, so a test sees events in the order they happened across the form,
// but not which field sent them. The tests act through the driver, as a user would, and then
// compare field text, focus and these lists.
class InputFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = TestDriver::Create();
    ASSERT_TRUE(made) << made.error().message;
    driver = std::move(made).value();
    auto booted = driver->Boot(kForm, "form");
    ASSERT_TRUE(booted) << booted.error().message;
    // Plain pointers to components that belong to the booted scene, usable only while the driver
    // lives.
    number = driver->Find("Form/Number")->GetComponent<InputField>();
    name = driver->Find("Form/Name")->GetComponent<InputField>();
    for (InputField* f : {number, name}) {
      f->onValueChanged.Add([this](const std::string& v) { changes.push_back(v); });
      f->onEndEdit.Add([this](const std::string& v) { ends.push_back(v); });
      f->onSubmit.Add([this](const std::string& v) { submits.push_back(v); });
    }
  }

  // Declared before the driver: a focused field ends its editing (and reports it) when the
  // engine goes down with it.
  std::vector<std::string> changes, ends, submits;
  std::unique_ptr<TestDriver> driver;
  InputField* number = nullptr;
  InputField* name = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(InputFieldTest, NumberEntryTypedIntoAndSubmitted) {
  EXPECT_TRUE(driver->Read("Form/Number/Hint").value().activeSelf) << "the placeholder shows while empty";
  // Of the five characters typed, "a" and the later "-" are refused. The changes list below shows
  // that a refused character reports no change: there are three entries, not five.
  ASSERT_TRUE(driver->TypeText("Form/Number", "1a2-3"));
  EXPECT_TRUE(number->isFocused());
  EXPECT_EQ(number->text(), "123") << "letters and a minus sign after the start are refused";
  EXPECT_EQ(driver->Read("Form/Number/Text").value().text, "123");
  EXPECT_FALSE(driver->Read("Form/Number/Hint").value().activeSelf);
  EXPECT_EQ(changes, (Strings{"1", "12", "123"}));

  // Backspace leaves "12", Home puts the caret at the start, and "-" is now accepted, giving
  // "-12". Right moves the caret past the 1, so the first 9 makes "-192", which is already four
  // characters.
  driver->PressKey(Key::kBackspace);
  driver->PressKey(Key::kHome);
  driver->Type("-");
  driver->PressKey(Key::kRight);
  driver->Type("99");
  EXPECT_EQ(number->text(), "-192") << "inserted after the 1; the limit of four characters stops the second 9";
  driver->Type("7");
  EXPECT_EQ(number->text(), "-192");

  // Return reports the end of editing as well as the submit, and clears the event system's
  // selection, so the typing that follows has no field to go to.
  driver->PressKey(Key::kReturn);
  EXPECT_FALSE(number->isFocused());
  EXPECT_EQ(ends, (Strings{"-192"}));
  EXPECT_EQ(submits, (Strings{"-192"}));
  EXPECT_EQ(driver->engine().System<engine::EventSystem>().selected(), nullptr);
  driver->Type("5");
  EXPECT_EQ(number->text(), "-192") << "an unfocused field ignores typing";
}

TEST_F(InputFieldTest, PressingElsewhereEndsEditingWithoutSubmitting) {
  ASSERT_TRUE(driver->TypeText("Form/Name", "Ann"));
  // One tap does two things: it ends editing in the name field, which reports "Ann", and focuses
  // the number field.
  ASSERT_TRUE(driver->Tap("Form/Number"));
  EXPECT_FALSE(name->isFocused());
  EXPECT_TRUE(number->isFocused()) << "the focus moved to the field pressed";
  ASSERT_TRUE(driver->Tap("Form/Elsewhere"));
  EXPECT_FALSE(number->isFocused());
  // The empty second entry comes from the number field: leaving a field reports the end of editing
  // even when nothing was typed.
  EXPECT_EQ(ends, (Strings{"Ann", ""}));
  EXPECT_TRUE(submits.empty());
}

TEST_F(InputFieldTest, CharactersNotBytesAreCountedAndEdited) {
  // The limit is five characters. Z, o, ë, the emoji and "!" fill it although they take 1 + 1 + 2
  // + 4 + 1 = 9 bytes in UTF-8, and "?" is refused.
  ASSERT_TRUE(driver->TypeText("Form/Name", "Zoë\xF0\x9F\x98\x80!?"));  // Z o ë 😀 ! ?
  EXPECT_EQ(name->text(), "Zoë\xF0\x9F\x98\x80!") << "five characters, whatever their bytes";
  // The caret starts after the "!", at position 5. Two steps left bring it to 3, between ë and the
  // emoji, so a step must pass over all four emoji bytes at once.
  driver->PressKey(Key::kLeft);
  driver->PressKey(Key::kLeft);
  driver->PressKey(Key::kBackspace);  // removes ë
  EXPECT_EQ(name->text(), "Zo\xF0\x9F\x98\x80!");
  driver->PressKey(Key::kDelete);  // removes the emoji after the caret
  EXPECT_EQ(name->text(), "Zo!");
  // Backspace moved the caret from 3 to 2, and Delete left it there, between "o" and "!".
  EXPECT_EQ(name->caretPosition(), 2u);
  // Text set from code is cut to the same five characters, with the space counted as one.
  name->SetText("Too long a name");
  EXPECT_EQ(name->text(), "Too l");
}

TEST_F(InputFieldTest, FieldThatIsNotInteractableTakesNoFocus) {
  number->SetInteractable(false);
  // The driver call succeeds although the field takes nothing, so the refusal has to be read from
  // the field's focus and text.
  ASSERT_TRUE(driver->TypeText("Form/Number", "42"));
  EXPECT_FALSE(number->isFocused());
  EXPECT_EQ(number->text(), "");
}

TEST_F(InputFieldTest, CaretBlinksWhileFocused) {
  EXPECT_FALSE(name->CaretVisible());
  ASSERT_TRUE(driver->Tap("Form/Name"));
  EXPECT_TRUE(name->CaretVisible());
  // The wait must end within the hidden part of the blink: a change to the blink timing may need a
  // new value here.
  driver->RunSeconds(0.6f);
  EXPECT_FALSE(name->CaretVisible());
  // Typed while the caret is hidden, so the check below shows that the keystroke itself brings it
  // back.
  driver->Type("x");
  EXPECT_TRUE(name->CaretVisible()) << "typing shows the caret at once";
}

}  // namespace
