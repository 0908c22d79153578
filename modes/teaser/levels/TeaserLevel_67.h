#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

class EraseMask;

// Level 67, clean the glasses: each lens is covered with dirt (a scratch-off layer); rubbing both
// clean is right.
class TeaserLevel_67 : public BaseTeaserTopic {
 public:
  EraseMask* dirtyMask1 = nullptr;
  EraseMask* dirtyMask2 = nullptr;
  int cleanNum = 0;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void OnClean(EraseMask* mask);
};

}  // namespace pellumo
