#pragma once

#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// Feed the dog: five pieces dealt onto five places in a new order each time the level opens.
// Every drop (and every tap) checks whether the treat (`texture`, images[4]) has come within 100
// of the animal (`meat`, images[3]); then the treat slides to its mouth, the level blocks input
// and is right half a second later. The other pieces are the wrong foods: a drop that leaves one
// within 100 of the animal is wrong there, and that food slides back to where it was dealt.
//
// Template fields: images (paths of the five pieces, the animal fourth and its treat fifth);
// the template's TeaserDelayedRight blocks input meanwhile.
class TeaserLevel_13 : public BaseTeaserTopic {
 public:
  static constexpr float kNear = 100;      // animal and treat this close: fed
  static constexpr float kMouthRise = 17;  // the treat ends this far above the animal's centre

  std::vector<engine::Node*> images;
  std::vector<engine::Vec2> vectors;  // the five places, dealt in a random order

  void OnChooseAnswer(const BaseEvent& e) override;
  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  engine::Handle<engine::Node> meat_, texture_;
};

}  // namespace pellumo
