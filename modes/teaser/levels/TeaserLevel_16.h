#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Image;
}

namespace pellumo {

// The straw's holes: a number entry (1). Just before the right mark the straw's picture turns
// to show it end-on, light coming through its one hole.
//
// Template fields: circle (path of the straw's Image); the number entry is the template's
// TeaserNumberEntry on the level's root.
class TeaserLevel_16 : public BaseTeaserTopic {
 public:
  engine::Image* circle = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
};

}  // namespace pellumo
