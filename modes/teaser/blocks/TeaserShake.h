#pragma once

#include "engine/base/Math.h"
#include "engine/base/Signal.h"
#include "modes/teaser/blocks/TeaserBlock.h"

namespace engine {
class Node;
}

namespace pellumo {

// Shake: the level hears ACCELERATION (the block brings an Acceleration detector on its own node
// when the node has none) and, with `solve`, the first shake is right. onShake runs on every
// shake while the level takes answers, before the judgement, for what the level shows then.
//
// Template fields: solve (bool, true), markAt (path of the node the right mark goes on;
// default the level's origin).
class TeaserShake : public TeaserBlock {
 public:
  bool solve = true;
  engine::Node* markAt = nullptr;
  engine::Signal<> onShake;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;

 private:
  void OnAcceleration(const BaseEvent& evt);
};

}  // namespace pellumo
