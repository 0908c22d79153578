#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// Level 89: a monster frightens the girl. A piece touching the storm cloud (named "cloud") is
// struck by its lightning: both stop moving, the girl is happy, the zapped monster flashes
// (hidden 0.2 s after the strike, shown again at 0.4 s) and the level is right where it flashes.
// The bolt and the flash are put over the struck piece, wherever the player brought it.
//
// Template fields: scareGirl, happyGirl, lightning, felectRocute (paths; all but scareGirl
// hidden at creation).
class TeaserLevel_89 : public BaseTeaserTopic {
 public:
  static constexpr const char* kCloud = "cloud";

  engine::Node* scareGirl = nullptr;
  engine::Node* happyGirl = nullptr;
  engine::Node* lightning = nullptr;
  engine::Node* felectRocute = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void OnCollision(const BaseEvent& evt);
  bool struck_ = false;
};

}  // namespace pellumo
