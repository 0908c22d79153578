#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Math.h"
#include "engine/base/Result.h"

namespace engine {

class TestDriver;

// A short play recorded as data (a level's solution, a wrong try) and played back through the
// test driver, so it goes through the real input path. Steps are JSON objects, each naming one
// action; paths are node paths below the root given to Play.
//
//   {"tap": "watermelon"}                          press and release at the node's centre
//   {"drag": "duck", "to": [-150, 330]}            drag the piece to that anchored position in
//                                                  its parent ("steps": moves, default 10)
//   {"swipe": "dirt", "by": [300, 0]}              the finger pressed at the node's centre and
//                                                  moved that far, the node staying put unless
//                                                  it follows by itself (scratching, sliders)
//                                                  ("steps", 10)
//   {"type": "inputField", "text": "11"}           tap the field and type the text
//   {"pinch": "target", "from": 120, "to": 360}    two fingers on the node, that far apart,
//                                                  moved to the second distance ("steps", 20)
//   {"shake": 1}                                   shake the device that many times
//   {"hold": "momBtn"}                             the second finger (the desktop's right
//                                                  button) goes down on the node and stays
//   {"lift": true}                                 the held finger comes up
//   {"press": "noseBtn", "seconds": 3.5}           the mouse held on the node that long
//   {"wait": 2.5}                                  let that much time pass
//
// A finger still held at the end is lifted. An unknown action or field, or a value of the wrong
// kind, is refused when parsing, naming the step.
class RecordedSteps {
 public:
  enum class Kind { kTap, kDrag, kSwipe, kType, kPinch, kShake, kHold, kLift, kPress, kWait };
  struct Step {
    Kind kind = Kind::kTap;
    std::string path;
    Vec2 to;
    std::string text;
    float from = 0, distance = 0;
    int steps = 0;
    int count = 1;
    float seconds = 0;
  };

  // `label` names the list in messages ("TeaserLevel_7.play.json: solution").
  static Result<RecordedSteps> Parse(const nlohmann::json& steps, std::string label);

  // Plays every step; stops at the first that cannot be made, naming it.
  Status Play(TestDriver& driver, std::string_view root) const;

  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::string label_;
  std::vector<Step> steps_;
};

}  // namespace engine
