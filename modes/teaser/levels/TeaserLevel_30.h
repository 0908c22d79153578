#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace pellumo {

// The sleeping dog: every tap on it counts; the fifth (and any later one) wakes it: `dog` shows
// "lvl_30_pic_6" at the picture's own size, its "zzz" child goes, and the level is right at the
// dog. The other pieces snap back when dragged (their end-of-drag rule), a wrong try each time.
//
// Template fields: dogBtn (path of the dog's Button), dog (path of its Image).
class TeaserLevel_30 : public BaseTeaserTopic {
 public:
  engine::Button* dogBtn = nullptr;
  engine::Image* dog = nullptr;
  int clickDogCount = 0;

  static constexpr int kTapsToWake = 5;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void OnDog();
};

}  // namespace pellumo
