#pragma once

#include "engine/base/Math.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Button;
class InputField;
}  // namespace engine

namespace pellumo {

// Level 96: type what two stacked 0s make. Submitting "8" shows the answer picture (`awswer`) and
// is right one second later; anything else is wrong at once. Both marks go where the field was
// when the level was made; the field keeps its text.
//
// Template fields: submitBtn (path of a Button), input (path of an InputField), awswer (path;
// hidden at creation).
class TeaserLevel_96 : public BaseTeaserTopic {
 public:
  static constexpr const char* ANSWER = "8";
  static constexpr float kShowSeconds = 1;

  engine::Button* submitBtn = nullptr;
  engine::InputField* input = nullptr;
  engine::Node* awswer = nullptr;
  engine::Vec2 inputPos;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void Submit();
  bool answered_ = false;  // the right answer is showing; the right mark follows
};

}  // namespace pellumo
