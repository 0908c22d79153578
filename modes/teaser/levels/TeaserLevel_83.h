#pragma once

#include <string>
#include <vector>

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Button;
}

namespace pellumo {

class AnswerNum;

// Level 83: tap the number labels in order, then submit. Each tap gives the label a badge with
// its place and appends its number to the answer (a label tapped twice in a row counts once; a
// label tapped again later is appended again). Submitting "2,40,16,88,92" is right; anything else
// is wrong and clears the badges, the answer and the title's hint.
//
// Template fields: clickListeners (paths of the number labels), submitBtn (path of a Button).
class TeaserLevel_83 : public BaseTeaserTopic {
 public:
  static constexpr const char* ANSWER = "2,40,16,88,92";
  static constexpr const char* TIPS = "Tap them in order";

  std::vector<engine::Node*> clickListeners;
  engine::Button* submitBtn = nullptr;
  std::string answer;
  int selectIndex = 0;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void OnTap(AnswerNum& label);
  void Submit();

  std::vector<AnswerNum*> labels_;
};

}  // namespace pellumo
