#pragma once

#include <string>

#include "engine/base/Signal.h"
#include "engine/widgets/Selectable.h"

namespace engine {

class Node;
class Text;

// A one-line text entry. A press on it gives it the focus (the EventSystem's selection): the
// platform's text input starts (the on-screen keyboard on a phone), a blinking caret shows, typed
// text is inserted at the caret, Backspace and Delete remove, Left, Right, Home and End move the
// caret, and Enter submits. A press anywhere else, or disabling it, ends the editing.
//
// Content types: standard (any text) or integer (digits, and a minus sign only at the start).
// The character limit counts characters, not bytes; 0 means none. The text is shown by
// `textComponent` (rich text off, so what is typed is shown as typed); `placeholder` is shown
// while the text is empty.
//
// Template fields: those of Selectable, text, contentType (standard, integer), characterLimit
// (0), textComponent (path of a node with a Text; default a child named "Text"), placeholder
// (node path), caretColor (the text's colour), caretWidth (3 units).
class InputField : public Selectable, public SelectHandler, public DeselectHandler {
 public:
  enum class ContentType { kStandard, kInteger };

  const std::string& text() const { return text_; }
  // Replaces the text (cut to the character limit), moves the caret to its end and tells
  // onValueChanged when it changed.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);
  ContentType contentType() const { return contentType_; }
  void SetContentType(ContentType type) { contentType_ = type; }
  int characterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int limit);

  bool isFocused() const { return focused_; }
  // Takes the focus, as a press on the field does.
  void ActivateInputField();
  // Ends the editing, as a press elsewhere does.
  void DeactivateInputField();
  // Caret position in characters from the start.
  size_t caretPosition() const { return caret_; }
  void SetCaretPosition(size_t position);

  // After every change of the text (typing, deleting, SetText).
  Signal<const std::string&> onValueChanged;
  // When editing ends: Enter, a press elsewhere, the field disabled, or DeactivateInputField.
  Signal<const std::string&> onEndEdit;
  // When Enter is pressed, after onEndEdit.
  Signal<const std::string&> onSubmit;

  void OnSelect() override;
  void OnDeselect() override;
  void Deserialize(FieldReader& reader) override;

  Text* textComponent() const;
  // For the caret graphic: whether the caret shows now and in what colour and width.
  bool CaretVisible() const;
  Colorf caretColor() const;
  float caretWidth() const { return caretWidth_; }

 protected:
  void Awake() override;
  void OnDisable() override;
  void Update() override;

 private:
  void EndEdit();
  void Submit();
  // Inserts what may be inserted of `typed` at the caret; true when the text changed.
  bool Insert(std::string_view typed);
  bool Accepts(char32_t c, size_t at) const;
  void Show();

  std::string text_;
  ContentType contentType_ = ContentType::kStandard;
  int characterLimit_ = 0;
  Text* textFromTemplate_ = nullptr;
  Handle<Text> textComponent_;
  Node* placeholder_ = nullptr;
  bool hasCaretColor_ = false;
  Colorf caretColor_;
  float caretWidth_ = 3;
  bool focused_ = false;
  size_t caret_ = 0;
  double blinkStart_ = 0;
};

}  // namespace engine
