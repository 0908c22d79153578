#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Image;
}

namespace pellumo {

// The sleepyhead: the first shake of the phone (its TeaserShake block, right at `chara`) wakes
// him: `chara` shows "lvl_46_pic_2". Tapping him is a wrong try (he is a
// frozen piece).
//
// Template fields: chara (path of his Image).
class TeaserLevel_46 : public BaseTeaserTopic {
 public:
  engine::Image* chara = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
};

}  // namespace pellumo
