#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Image;
}

namespace pellumo {

// Morning on the farm: the first shake of the phone (its TeaserShake block, right at (0, 0))
// wakes the three sleepers: `chick` shows "lvl_48_pic_3", `rabbit` "lvl_48_pic_4" and `huli` (the
// fox) "lvl_48_pic_5", and their "zzz" go. Tapping one of them is a wrong try (they are frozen
// pieces).
//
// Template fields: chick, rabbit, huli (paths of their Images).
class TeaserLevel_48 : public BaseTeaserTopic {
 public:
  engine::Image* chick = nullptr;
  engine::Image* rabbit = nullptr;
  engine::Image* huli = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  static void Wake(engine::Image* sleeper, const char* awake);
};

}  // namespace pellumo
