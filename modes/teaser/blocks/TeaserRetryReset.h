#pragma once

#include "engine/base/Math.h"
#include "engine/base/Signal.h"
#include "modes/teaser/blocks/TeaserBlock.h"

namespace pellumo {

// Retry reset, on the level object: a wrong try puts the level back to its start instead of
// marking it. The level stops taking answers (status DONE), "wrong" is logged, and `seconds`
// later onReset runs (the level script puts its pieces and counters back) and the level takes
// answers again. By default no wrong mark is shown, no TEASER_CHOOSE_WRONG is raised and nothing
// is reported; with `showWrong` the wrong try is marked and reported as usual first.
//
// Template fields: seconds (1), showWrong (false).
class TeaserRetryReset : public TeaserBlock {
 public:
  float seconds = 1;
  bool showWrong = false;
  engine::Signal<> onReset;

  // Called by BaseTeaserTopic::ChooseWrong.
  void Begin(BaseTeaserTopic& level, engine::Vec2 vector2);
  bool resetting() const { return resetting_; }
  // Wrong tries that reset the level so far.
  int tries() const { return tries_; }

  void Deserialize(engine::FieldReader& reader) override;

 private:
  bool resetting_ = false;
  int tries_ = 0;
};

}  // namespace pellumo
