#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Image;
}

namespace pellumo {

// Level 53, the cradle: the toys only slide back (drop rule 53, their reports unheard); rocking
// the phone (the level's shake block) puts the baby to sleep, which `child` then shows. Poking
// the baby only wakes it more: that is wrong.
class TeaserLevel_53 : public BaseTeaserTopic {
 public:
  engine::Image* child = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
};

}  // namespace pellumo
