#pragma once

#include <vector>

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// The juice: the boy is thirsty. Dropping the juice into his hand (within 50 across and 25 up
// or down of (-175, 105)) blocks the level, slides the juice onto the hand at (-175, 100) and is
// right 0.5 s later. Every drop of a piece reports right and the level decides from where the
// juice is. The other pieces are not drinks: one dropped into the hand is wrong there and goes
// back where it came from.
//
// Template fields: juice (path of the juice piece), decoys (paths of the pieces that are no
// drink). The blocker (maskGO) and the delay are the level's TeaserDelayedRight block.
class TeaserLevel_26 : public BaseTeaserTopic {
 public:
  engine::Node* juice = nullptr;
  std::vector<engine::Node*> decoys;

  void OnChooseAnswer(const BaseEvent& e) override;
  void Deserialize(engine::FieldReader& reader) override;

  // Whether an anchored position is in the boy's hand.
  static bool InHand(engine::Vec2 p);

 protected:
  void OnCreate() override;

 private:
  std::vector<engine::Vec2> decoyHomes_;
};

}  // namespace pellumo
