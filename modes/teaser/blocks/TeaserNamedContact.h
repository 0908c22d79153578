#pragma once

#include <string>

#include "engine/base/Signal.h"
#include "modes/teaser/blocks/TeaserBlock.h"

namespace pellumo {

class TeaserDragUI;

// Named contact: while the level takes answers, hears TEASER_COLLISION_ENTER and acts when the
// touching piece and the object it touched carry the given names (names of the objects in the
// level template; an empty name matches anything). With `either` the two names may be the other
// way round. The piece may be frozen (dragging off); onContact runs with the piece; with `solve`
// the level is right at the piece's local position.
//
// Template fields: piece (the touching piece's name), touched (the touched object's name),
// either (false), freeze (false), solve (false).
class TeaserNamedContact : public TeaserBlock {
 public:
  std::string piece;
  std::string touched;
  bool either = false;
  bool freeze = false;
  bool solve = false;

  engine::Signal<TeaserDragUI*> onContact;

  bool Matches(const std::string& pieceName, const std::string& touchedName) const;
  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;

 private:
  void OnCollision(const BaseEvent& evt);
};

}  // namespace pellumo
