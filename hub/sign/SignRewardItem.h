#pragma once

#include "engine/scene/Component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace pellumo {

// One reward slot of the sign-in reward dialog: an icon sized to its picture and "x" followed by
// the amount. Template fields: icon (image), numText (text).
class SignRewardItem : public engine::Component {
 public:
  // With both 0 the slot hides; otherwise it shows coins ("signCoinIcon") when there are any,
  // else lanterns ("signLightIcon").
  void SetData(int coinNum, int propNum);

  void Deserialize(engine::FieldReader& reader) override;

 private:
  engine::Image* icon_ = nullptr;
  engine::Text* numText_ = nullptr;
};

}  // namespace pellumo
