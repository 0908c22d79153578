#pragma once

#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace pellumo {

// Orange and green: press orange three times, then green five times. After the third green press
// the green button turns grey ("lvl_29_pic_0") for two seconds, and a press meanwhile counts as
// orange, which is wrong; once it is green again ("lvl_29_pic_1") two more presses solve it. The
// presses so far are kept in `compare` ("1" orange, "2" green). A wrong try resets the level after
// 1 s (its TeaserRetryReset block).
//
// Template fields: orangeBtn, greenBtn (paths of Buttons), green (path of the green button's
// Image), orangeText, greenText (paths of the two counters' Texts).
class TeaserLevel_29 : public BaseTeaserTopic {
 public:
  engine::Button* orangeBtn = nullptr;
  engine::Button* greenBtn = nullptr;
  engine::Image* green = nullptr;
  engine::Text* orangeText = nullptr;
  engine::Text* greenText = nullptr;

  std::vector<std::string> compare;
  bool isChange = false;

  static constexpr float kColourChangeSeconds = 2;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override { Reset(); }

 private:
  void Reset();
  void OnOrange();
  void OnGreen();
  std::string Joined() const;
  int Count(const char* press) const;
  engine::Tween colourChange_;
};

}  // namespace pellumo
