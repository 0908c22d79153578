#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

class TeaserDragUI;

// Level 66, a face of vegetables: the carrot, the olives and the radish each have a spot on the
// plate (the level's three watched-position blocks freeze a piece in its spot and put it in
// place); when all three are in, the level is right.
class TeaserLevel_66 : public BaseTeaserTopic {
 public:
  TeaserDragUI* havuc = nullptr;
  TeaserDragUI* olives = nullptr;
  TeaserDragUI* turp = nullptr;
  bool havucComplete = false;
  bool olivesComplete = false;
  bool turpComplete = false;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void Placed(TeaserDragUI* piece);
};

}  // namespace pellumo
