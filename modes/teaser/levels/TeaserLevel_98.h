#pragma once

#include "engine/base/Math.h"
#include "engine/tween/Tween.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Node;
}

namespace pellumo {

class UIEventListener;

// Level 98, the cracked bridge: a tap sets the car driving across (10 s to x 264); the bridge
// holds only while the player keeps a finger on it (held longer than 0.2 s). Across with the
// bridge held is right; the car on the bridge (x >= 0) with nobody holding it breaks it: a wrong
// try, the car falls in, and 0.8 s later all is as it was and the car waits for a new tap.
//
// Template fields: car (the car, which gets a tap listener), bridgeCracked, bridgeBroken (the
// two pictures of the bridge; the broken one hidden when the level is made), brokenListener (the
// tap listener on the part of the bridge the player holds; it stays shown when the bridge breaks).
class TeaserLevel_98 : public BaseTeaserTopic {
 public:
  static constexpr float TARGET_X = 264.0f;
  static constexpr float kDriveSeconds = 10.0f;
  static constexpr float kFallDegrees = -15.0f;
  static constexpr float kResetSeconds = 0.8f;

  engine::Node* car = nullptr;
  engine::Node* bridgeBroken = nullptr;
  engine::Node* bridgeCracked = nullptr;
  UIEventListener* brokenListener = nullptr;

  UIEventListener* carListener = nullptr;
  bool isPressBridge = false;
  bool isBrokenPos = false;
  engine::Vec2 carInitPos;
  engine::Vec2 rightWrongPos;
  engine::Vec2 carFallPos{0, -15};

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  void Drive();
  void Break();
  void Reset();

  engine::Tween drive_;
};

}  // namespace pellumo
