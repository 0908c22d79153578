#pragma once

#include "core/bus/ListenerSet.h"
#include "engine/scene/Component.h"

namespace pellumo {

class BaseTeaserTopic;

// The base of the level building blocks: components configured in a level template that do one
// shared job (a tap choice, a number entry, a pinch zoom, ...) and judge through the level's
// BaseTeaserTopic, found on the block's node or above it. What a block listens to is released
// when its node is destroyed, and its timers run on the level object, so nothing of a block
// outlives its level.
class TeaserBlock : public engine::Component {
 protected:
  // The level this block judges; null (reported once) when the template put it outside one.
  BaseTeaserTopic* topic();
  void OnDestroy() override { listeners.Release(); }

  ListenerSet listeners;

 private:
  bool reported_ = false;
};

}  // namespace pellumo
