#pragma once

#include <vector>

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

class TeaserDragUI;

// Level 70, clear the sky: three clouds hide the sun; when none of them covers it any more the
// clouds stop moving and the level is right at the sun. The big cloud (the third) covers the sun
// from anywhere in the sun's band of the sky, however far to the side it is pushed.
class TeaserLevel_70 : public BaseTeaserTopic {
 public:
  std::vector<TeaserDragUI*> cloudImgs;
  int cloundCount = 0;

  static constexpr engine::Vec2 kSun{0, 280};

  // Whether cloud `index` (0 to 2) at local position `p` covers the sun.
  static bool Covers(int index, engine::Vec2 p);

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  std::vector<engine::Node*> cloudNodes_;
};

}  // namespace pellumo
