#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Text;
}

namespace pellumo {

class UIEventListener;

// Level 59, a thousand: the big button counts one tap at a time; the small "1000" button sets the
// counter to a thousand at once, which is right. Tapping the counter's screen itself is wrong.
class TeaserLevel_59 : public BaseTeaserTopic {
 public:
  UIEventListener* normalBtn = nullptr;
  UIEventListener* thousandBtn = nullptr;
  engine::Text* countText = nullptr;
  engine::Node* display = nullptr;  // the counter's screen, a wrong place to tap
  int count = 0;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  void ShowCount();
};

}  // namespace pellumo
