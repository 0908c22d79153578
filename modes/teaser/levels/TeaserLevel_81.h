#pragma once

#include "engine/tween/Tween.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Button;
}

namespace pellumo {

// Level 81: the kettle boils over. Turning the stove off (`closeKellteBtn`) is right at the
// level's middle; meanwhile the warning sign `dangerImg` pulses up to full size every 0.8 s for
// as long as the level exists.
//
// Template fields: closeKellteBtn (path of a Button), dangerImg (path; drawn below full size).
class TeaserLevel_81 : public BaseTeaserTopic {
 public:
  static constexpr float kPulseSeconds = 0.8f;

  engine::Button* closeKellteBtn = nullptr;
  engine::Node* dangerImg = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::Tween pulse_;
};

}  // namespace pellumo
