#pragma once

#include "engine/scene/Component.h"

namespace engine {
class Image;
class Node;
class Text;
}  // namespace engine

namespace pellumo::wire {
struct SignData;
}

namespace pellumo {

// One day card of the sign-in week: "Day N", the day's reward as an icon and an amount, and the
// today or signed mark.
//
// Template fields: dayText, numText (texts), icon (image, sized to its picture), todayMark,
// signedMark (nodes shown for status 1 and 2).
class SignItem : public engine::Component {
 public:
  // Shows one day record: coins and lanterns together show "signGiftIcon" with no amount; coins
  // alone "x<coins>" with "signCoinIcon"; lanterns alone "x<lanterns>" with "signLightIcon";
  // anything else "x" with "signCoinIcon".
  void SetData(const wire::SignData& data);

  void Deserialize(engine::FieldReader& reader) override;

 private:
  engine::Text* dayText_ = nullptr;
  engine::Text* numText_ = nullptr;
  engine::Image* icon_ = nullptr;
  engine::Node* todayMark_ = nullptr;
  engine::Node* signedMark_ = nullptr;
};

}  // namespace pellumo
