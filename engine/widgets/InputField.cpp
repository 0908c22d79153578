/*
 * Turns key and text events into edits of a UTF-8 string while the field holds the EventSystem's
 * selection. OnSelect begins the editing, and deselecting, Enter and disabling all end in EndEdit,
 * which acts once per editing session. Meanwhile Update applies the frame's events in order at the
 * caret, and Show copies the string to the Text before onValueChanged runs. The caret counts
 * characters while the string is indexed in bytes, so each edit converts positions with
 * Utf8Prefix.
 */
#include "engine/widgets/InputField.h"

#include <cmath>

#include "engine/context/EngineContext.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Text.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"

namespace engine {

namespace {

// Blinks: shown for the first half of each period after the last change.
constexpr double kBlinkPeriod = 1.0;

// Draws the caret of a field on top of the field's text (added to the text's node, after the
// Text, so it draws after it).
class InputCaret final : public Graphic {
 public:
  explicit InputCaret(InputField* field) : field_(field) { SetRaycastTarget(false); }
  void Draw(DrawContext& context, const Affine& localToWorld) override {
    // The caret sits on the Text's node, which may outlive the field, so the field is looked up
    // again at each draw.
    InputField* field = field_.Get();
    Text* text = field ? field->textComponent() : nullptr;
    if (!text || !field->CaretVisible()) return;
    Rect caret = text->CaretRect(field->caretPosition());
    float w = field->caretWidth();
    // Centred on the caret's x: at x 50 with width 3 the bar spans 48.5 to 51.5.
    context.Quad(localToWorld, nullptr, {caret.x - w / 2, caret.y, w, caret.height}, {0, 0, 1, 1}, field->caretColor());
  }

 private:
  Handle<InputField> field_;
};

// Reads one character starting at byte `i`, which must be inside the string, and leaves `i` just
// past it. The lead byte gives the number of following bytes, each adding six bits: C3 A9 gives 3,
// then (3 << 6) | 0x29 = 0xE9.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
  char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  ++i;
  for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return cp;
}

// Unscaled, so the caret keeps blinking while game time is slowed or stopped.
double Now() {
  EngineContext* engine = EngineContext::TryGet();
  return engine ? engine->time().unscaledTime : 0;
}

}  // namespace

Text* InputField::textComponent() const { return textComponent_.Get(); }

// Compares after the cut to the limit, so a longer string that is cut back to the present text
// notifies nobody.
void InputField::SetText(std::string text) {
  std::string old = text_;
  SetTextWithoutNotify(std::move(text));
  if (text_ != old) onValueChanged.Invoke(text_);
}

// The cut falls on a character boundary: with limit 2, "héy" keeps "hé", three bytes. The content
// type is not checked here, only for typed text.
void InputField::SetTextWithoutNotify(std::string text) {
  if (characterLimit_ > 0 && Utf8Length(text) > static_cast<size_t>(characterLimit_))
    text.resize(Utf8Prefix(text, static_cast<size_t>(characterLimit_)));
  text_ = std::move(text);
  caret_ = Utf8Length(text_);
  Show();
}

void InputField::SetCharacterLimit(int limit) {
  characterLimit_ = limit;
  SetText(text_);
}

void InputField::SetCaretPosition(size_t position) {
  caret_ = std::min(position, Utf8Length(text_));
  blinkStart_ = Now();
}

void InputField::ActivateInputField() { EventSystem::Get().SetSelected(node()); }

void InputField::DeactivateInputField() {
  if (EventSystem::Get().selected() == node()) {
    EventSystem::Get().SetSelected(nullptr);  // runs OnDeselect
  } else {
    EndEdit();
  }
}

void InputField::OnSelect() {
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  caret_ = Utf8Length(text_);
  blinkStart_ = Now();
  if (EngineContext* engine = EngineContext::TryGet()) engine->platform().StartTextInput();
  Show();
}

void InputField::OnDeselect() { EndEdit(); }

// The flag is cleared before anything else runs, so a callback that deactivates or disables the
// field cannot cause a second onEndEdit.
void InputField::EndEdit() {
  if (!focused_) return;
  focused_ = false;
  if (EngineContext* engine = EngineContext::TryGet()) engine->platform().StopTextInput();
  Show();
  onEndEdit.Invoke(text_);
}

void InputField::Submit() {
  // A copy, because onEndEdit callbacks may change the text before onSubmit reports it.
  std::string value = text_;
  DeactivateInputField();
  onSubmit.Invoke(value);
}

bool InputField::CaretVisible() const {
  if (!focused_ || !IsActiveAndEnabled()) return false;
  // 1.3 seconds after the last change the remainder is 0.3, so the caret shows; at 1.7 it is
  // hidden.
  return std::fmod(Now() - blinkStart_, kBlinkPeriod) < kBlinkPeriod / 2;
}

Colorf InputField::caretColor() const {
  if (hasCaretColor_) return caretColor_;
  Text* t = textComponent();
  return t ? t->color() : Colorf::Black();
}

bool InputField::Accepts(char32_t c, size_t at) const {
  if (c < 0x20 || c == 0x7F) return false;  // control characters, line breaks included
  if (contentType_ == ContentType::kInteger) {
    // No digit may go before an existing minus sign: "5" at the start of "-12" would make "5-12".
    if (c >= '0' && c <= '9') return !(at == 0 && !text_.empty() && text_[0] == '-');
    return c == '-' && at == 0 && (text_.empty() || text_[0] != '-');
  }
  return true;
}

bool InputField::Insert(std::string_view typed) {
  bool changed = false;
  size_t i = 0;
  while (i < typed.size()) {
    size_t start = i;
    char32_t c = DecodeUtf8(typed, i);
    // Once the field is full nothing later can fit, so the loop stops, whereas a refused character
    // is only skipped: "1a2" typed into an integer field inserts "12".
    if (characterLimit_ > 0 && Utf8Length(text_) >= static_cast<size_t>(characterLimit_)) break;
    if (!Accepts(c, caret_)) continue;
    text_.insert(Utf8Prefix(text_, caret_), typed.substr(start, i - start));
    ++caret_;
    changed = true;
  }
  return changed;
}

void InputField::Update() {
  if (!focused_) return;
  EngineContext* engine = EngineContext::TryGet();
  if (!engine) return;
  for (const InputEvent& e : engine->input().events()) {
    if (!focused_) break;  // a callback ended the editing
    bool changed = false, moved = false;
    size_t length = Utf8Length(text_);
    if (e.type == InputEvent::Type::kTextInput) {
      changed = Insert(e.text);
    } else if (e.type == InputEvent::Type::kKeyDown) {
      switch (e.key) {
        case Key::kBackspace:
          if (caret_ > 0) {
            // The byte range of the character before the caret: in "aé" with the caret at 2 it is
            // 1 to 3, so both bytes of "é" go.
            size_t from = Utf8Prefix(text_, caret_ - 1), to = Utf8Prefix(text_, caret_);
            text_.erase(from, to - from);
            --caret_;
            changed = true;
          }
          break;
        case Key::kDelete:
          if (caret_ < length) {
            size_t from = Utf8Prefix(text_, caret_), to = Utf8Prefix(text_, caret_ + 1);
            text_.erase(from, to - from);
            changed = true;
          }
          break;
        // The caret steps only if there is room, so it cannot wrap below zero, and a key that
        // moves nothing does not restart the blink.
        case Key::kLeft: moved = caret_ > 0 && (--caret_, true); break;
        case Key::kRight: moved = caret_ < length && (++caret_, true); break;
        case Key::kHome: moved = (caret_ = 0, true); break;
        case Key::kEnd: moved = (caret_ = length, true); break;
        case Key::kReturn:
          Submit();
          // Submitting ends the editing, so the frame's remaining events are not applied.
          return;
        default:
          break;
      }
    }
    if (changed || moved) blinkStart_ = Now();
    if (changed) {
      Show();
      onValueChanged.Invoke(text_);
    }
  }
}

void InputField::Show() {
  if (Text* t = textComponent()) t->SetText(text_);
  if (placeholder_) placeholder_->SetActive(text_.empty());
}

void InputField::Deserialize(FieldReader& reader) {
  Selectable::Deserialize(reader);
  // Stored as read, since the limit comes later; Awake applies it.
  reader.Read("text", text_);
  reader.ReadEnum("contentType", contentType_, {{"standard", ContentType::kStandard}, {"integer", ContentType::kInteger}});
  reader.Read("characterLimit", characterLimit_);
  reader.ReadRef("textComponent", textFromTemplate_);
  reader.ReadRef("placeholder", placeholder_);
  if (reader.Has("caretColor")) {
    reader.Read("caretColor", caretColor_);
    hasCaretColor_ = true;
  }
  reader.Read("caretWidth", caretWidth_);
}

void InputField::Awake() {
  Selectable::Awake();
  Text* t = textFromTemplate_;
  if (!t) {
    if (Node* child = node()->Find("Text")) t = child->GetComponent<Text>();
  }
  textComponent_ = Handle<Text>(t);
  if (t) {
    t->SetRichText(false);
    t->node()->AddComponent<InputCaret>(this);
  }
  // Applies the limit, puts the caret at the end and fills the Text, with no callback for the
  // initial value.
  SetTextWithoutNotify(text_);
}

void InputField::OnDisable() {
  if (focused_) {
    if (EngineContext* engine = EngineContext::TryGet(); engine && engine->System<EventSystem>().selected() == node()) {
      // Clearing the selection already ends the editing through OnDeselect; the EndEdit below then
      // does nothing, and matters when the selection is elsewhere or the engine is gone.
      engine->System<EventSystem>().SetSelected(nullptr);
    }
    EndEdit();
  }
  Selectable::OnDisable();
}

}  // namespace engine
