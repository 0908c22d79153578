#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

class TeaserDragUI;

// Level 86: an angry dog keeps a crying boy from passing. Digging the garden's mound with the
// shovel turns up a bone (the mound becomes a hole and the dog starts to notice what touches
// it); the bone given to the dog lets the boy pass, which is right.
//
// Template fields: pass, boneImg, gardenHoleImg, gardenBumpImg, boyCryImg, dogAngryImg, shovelImg
// (paths; the bone, the shovel, the mound and the dog are pieces).
class TeaserLevel_86 : public BaseTeaserTopic {
 public:
  engine::Node* pass = nullptr;
  engine::Node* boneImg = nullptr;
  engine::Node* gardenHoleImg = nullptr;
  engine::Node* gardenBumpImg = nullptr;
  engine::Node* boyCryImg = nullptr;
  engine::Node* dogAngryImg = nullptr;
  engine::Node* shovelImg = nullptr;
  TeaserDragUI* dogAngryDUI = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  void OnCollision(const BaseEvent& evt);
};

}  // namespace pellumo
