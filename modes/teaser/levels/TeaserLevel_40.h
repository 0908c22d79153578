#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace pellumo {

// Count to eleven: each orange press counts one up on the orange counter, except that 4 is
// followed by 6 (the counter never shows 5). The green press is right when the counter shows 11
// (after ten presses) and wrong otherwise. A wrong try resets the level after 1 s (its
// TeaserRetryReset block): the count back to 0 and both counters empty.
//
// Template fields: orangeBtn, greenBtn (paths of Buttons), orangeText, greenText (paths of Texts).
class TeaserLevel_40 : public BaseTeaserTopic {
 public:
  engine::Button* orangeBtn = nullptr;
  engine::Button* greenBtn = nullptr;
  engine::Text* orangeText = nullptr;
  engine::Text* greenText = nullptr;
  int clickOrangeCount = 0;

  static constexpr int kGoal = 11;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override { Reset(); }

 private:
  void Reset();
  void OnOrange();
  void OnGreen();
};

}  // namespace pellumo
