#pragma once

#include <vector>

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// Level 87: every sheep of the flock is white. The word "black" is a piece of its own: dropped on
// a white sheep (named "whiteSheep") it makes that sheep the black sheep, which is right where
// the sheep stood. The sheep themselves are pieces that do not move.
//
// Template fields: blackText, blackSheep (paths; blackSheep hidden at creation), teaserDragUIs
// (paths of the sheep pieces).
class TeaserLevel_87 : public BaseTeaserTopic {
 public:
  static constexpr const char* kWhiteSheep = "whiteSheep";

  engine::Node* blackText = nullptr;
  engine::Node* blackSheep = nullptr;
  std::vector<engine::Node*> teaserDragUIs;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  void OnCollision(const BaseEvent& evt);
};

}  // namespace pellumo
