#pragma once

#include <string>

#include "engine/base/Math.h"
#include "engine/base/Signal.h"
#include "engine/scene/Component.h"
#include "protocol/wire/QuizRecords.h"
#include "core/bus/ListenerSet.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

namespace pellumo {

// One answer choice of a question, shared by the quiz and the battle screens: a background, a
// letter, the choice's text, the player's result mark and (on the battle screen) the opponent's.
// A tap raises CHOOSE_ANSWER on GlobalDispatcher with the choice's `value`, unless a result is
// shown (then the choice is inert until the next SetInfo).
//
// Template fields (paths from the template's root): background (Image), letter (Text), text
// (Text), resultIcon (Image, the own mark), otherResultIcon (Image, optional), group (CanvasGroup
// whose alpha is the choice's opacity; optional). The node needs a Button.
class ChoiceItem : public engine::Component {
 public:
  static constexpr engine::Colorf kRightColor{63 / 255.0f, 217 / 255.0f, 3 / 255.0f, 1};     // #3FD903
  static constexpr engine::Colorf kWrongColor{255 / 255.0f, 101 / 255.0f, 101 / 255.0f, 1};  // #FF6565

  // Shows `data` as the choice at `index` (0 to 3 get the letters A to D, any other none), in
  // the fresh look: black letter and text on white, no marks, full opacity, tappable.
  void SetInfo(const wire::QuizChoiceItem& data, int index);
  // Marks a result and makes the choice inert. `isMe` picks the own mark over the opponent's;
  // `displayIcon` shows it; `changeColor` paints the background green (with white letter and
  // text) when right, red when wrong.
  void ShowResult(bool right, bool displayIcon, bool changeColor, bool isMe);
  // Paints the choice as the right one without touching its marks.
  void ShowRight();

  int value = 0;
  bool isShowResult = false;

  engine::CanvasGroup* group() const { return group_; }
  engine::Image* background() const { return background_; }
  engine::Text* letterText() const { return letter_; }
  engine::Text* choiceText() const { return text_; }
  engine::Image* resultIcon() const { return resultIcon_; }
  engine::Image* otherResultIcon() const { return otherResultIcon_; }

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnClick();
  void SetTextColor(engine::Colorf color);

  engine::Image* background_ = nullptr;
  engine::Text* letter_ = nullptr;
  engine::Text* text_ = nullptr;
  engine::Image* resultIcon_ = nullptr;
  engine::Image* otherResultIcon_ = nullptr;
  engine::CanvasGroup* group_ = nullptr;
  engine::Button* button_ = nullptr;
  ListenerSet listeners_;  // while enabled
};

}  // namespace pellumo
