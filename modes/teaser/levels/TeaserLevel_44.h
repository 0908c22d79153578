#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace pellumo {

// The cigarette: each tap on it takes a third away (`alphaCount` from 3 down, its opacity
// alphaCount / 3); when it is gone the level is right at the cigarette. Grandpa is a piece that
// snaps back when dragged (its end-of-drag rule), a wrong try each time.
//
// Template fields: cigaretteBtn (path of the Button), cigaretteImg (path of the Image).
class TeaserLevel_44 : public BaseTeaserTopic {
 public:
  engine::Button* cigaretteBtn = nullptr;
  engine::Image* cigaretteImg = nullptr;
  int alphaCount = 3;

  static constexpr int kTaps = 3;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override { alphaCount = kTaps; }

 private:
  void OnTap();
};

}  // namespace pellumo
