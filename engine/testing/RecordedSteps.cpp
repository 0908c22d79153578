/*
 * Turns a JSON list of recorded actions into typed steps and replays them on a test driver. Parse
 * checks the list step by step against the action table and returns an error at the first fault,
 * so a list with a fault yields no steps at all. Play then walks the parsed steps in order, puts
 * the root in front of their paths and hands them to the driver's gesture methods. Both count
 * steps from 1 and start messages with the same label, so a parse error and a playback error point
 * at a step in the same way.
 */
#include "engine/testing/RecordedSteps.h"

#include <set>

#include "engine/platform/DesktopStandIns.h"
#include "engine/testing/TestDriver.h"

namespace engine {
namespace {

using Json = nlohmann::json;

struct Action {
  const char* key;
  RecordedSteps::Kind kind;
  std::set<std::string> options;  // fields it takes besides its own key
};

// Parse recognises a step by finding one of these keys in it, so no option may share its name with
// an action. An option called "hold", say, would make its step look like two actions.
const Action kActions[] = {
    {"tap", RecordedSteps::Kind::kTap, {}},
    {"drag", RecordedSteps::Kind::kDrag, {"to", "steps"}},
    {"swipe", RecordedSteps::Kind::kSwipe, {"by", "steps"}},
    {"type", RecordedSteps::Kind::kType, {"text"}},
    {"pinch", RecordedSteps::Kind::kPinch, {"from", "to", "steps"}},
    {"shake", RecordedSteps::Kind::kShake, {}},
    {"hold", RecordedSteps::Kind::kHold, {}},
    {"lift", RecordedSteps::Kind::kLift, {}},
    {"press", RecordedSteps::Kind::kPress, {"seconds"}},
    {"wait", RecordedSteps::Kind::kWait, {}},
};

// Hold, lift and the clean-up at the end of Play must agree on this pointer, because the driver's
// Release refuses a pointer that is not down.
constexpr int kHeldFinger = DesktopStandIns::kSecondFinger;

bool IsNumber(const Json& j) { return j.is_number(); }

}  // namespace

Result<RecordedSteps> RecordedSteps::Parse(const nlohmann::json& steps, std::string label) {
  if (!steps.is_array()) return Error{label + ": expected a list of steps"};
  RecordedSteps out;
  out.label_ = label;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Json& s = steps[i];
    const std::string where = label + " step " + std::to_string(i + 1);
    if (!s.is_object()) return Error{where + ": expected an object"};
    const Action* action = nullptr;
    // The scan goes on after a match so that a second action in the same object is caught. {"tap":
    // "a", "wait": 1} is refused.
    for (const Action& a : kActions) {
      if (!s.contains(a.key)) continue;
      if (action) return Error{where + ": names two actions, \"" + action->key + "\" and \"" + a.key + "\""};
      action = &a;
    }
    if (!action) return Error{where + ": names no action (tap, drag, swipe, type, pinch, shake, hold, lift, press, wait)"};
    // A misspelt option is refused here instead of silently falling back to its default: "step" on
    // a drag is an error, where "steps" is accepted.
    for (const auto& [key, value] : s.items()) {
      if (key != action->key && !action->options.count(key))
        return Error{where + ": \"" + action->key + "\" takes no field \"" + key + "\""};
    }
    Step step;
    step.kind = action->kind;
    const Json& main = s[action->key];
    auto wrong = [&](const std::string& what) { return Error{where + ": " + what}; };
    switch (step.kind) {
      case Kind::kTap:
      case Kind::kDrag:
      case Kind::kSwipe:
      case Kind::kType:
      case Kind::kPinch:
      case Kind::kHold:
      case Kind::kPress:
        if (!main.is_string() || main.get<std::string>().empty()) return wrong(std::string(action->key) + " needs a node path");
        step.path = main.get<std::string>();
        break;
      case Kind::kShake:
        // The value must be a JSON integer, so 2 passes while 2.0 and 0 are refused.
        if (!main.is_number_integer() || main.get<int>() < 1) return wrong("shake needs a count of 1 or more");
        step.count = main.get<int>();
        break;
      case Kind::kWait:
        if (!IsNumber(main) || main.get<float>() < 0) return wrong("wait needs seconds");
        step.seconds = main.get<float>();
        break;
      case Kind::kLift:
        // The value carries no information, but false is refused so that it cannot be read as "do
        // not lift".
        if (!main.is_boolean() || !main.get<bool>()) return wrong("lift is written {\"lift\": true}");
        break;
    }
    if (step.kind == Kind::kDrag) {
      const Json* to = s.contains("to") ? &s["to"] : nullptr;
      if (!to || !to->is_array() || to->size() != 2 || !IsNumber((*to)[0]) || !IsNumber((*to)[1]))
        return wrong("drag needs \"to\": [x, y]");
      // For a drag this is the target position, while a swipe stores its offset in the same field.
      // Play tells them apart by the kind and calls Drag or DragBy.
      step.to = {(*to)[0].get<float>(), (*to)[1].get<float>()};
      step.steps = s.value("steps", 10);
    }
    if (step.kind == Kind::kSwipe) {
      const Json* by = s.contains("by") ? &s["by"] : nullptr;
      if (!by || !by->is_array() || by->size() != 2 || !IsNumber((*by)[0]) || !IsNumber((*by)[1]))
        return wrong("swipe needs \"by\": [dx, dy]");
      step.to = {(*by)[0].get<float>(), (*by)[1].get<float>()};
      step.steps = s.value("steps", 10);
    }
    if (step.kind == Kind::kType) {
      if (!s.contains("text") || !s["text"].is_string()) return wrong("type needs \"text\"");
      step.text = s["text"].get<std::string>();
    }
    if (step.kind == Kind::kPinch) {
      if (!s.contains("from") || !s.contains("to") || !IsNumber(s["from"]) || !IsNumber(s["to"]))
        return wrong("pinch needs \"from\" and \"to\" distances");
      step.from = s["from"].get<float>();
      // The pinch's "to" is a single distance, not a point, so it goes into `distance` and leaves
      // the step's `to` unused.
      step.distance = s["to"].get<float>();
      step.steps = s.value("steps", 20);
    }
    if (step.kind == Kind::kPress) {
      if (!s.contains("seconds") || !IsNumber(s["seconds"])) return wrong("press needs \"seconds\"");
      step.seconds = s["seconds"].get<float>();
    }
    // Defaults pass this check, so it concerns a count written in the data, such as "steps": 0.
    if ((step.kind == Kind::kDrag || step.kind == Kind::kSwipe || step.kind == Kind::kPinch) && step.steps < 1)
      return wrong("steps must be 1 or more");
    out.steps_.push_back(std::move(step));
  }
  return out;
}

Status RecordedSteps::Play(TestDriver& driver, std::string_view root) const {
  // With root "Level", "duck" becomes "Level/duck"; an empty root leaves the path as it is,
  // without a leading slash.
  auto full = [&](const std::string& path) { return root.empty() ? path : std::string(root) + "/" + path; };
  bool holding = false;
  Status result = Status::Ok();
  for (std::size_t i = 0; i < steps_.size() && result; ++i) {
    const Step& s = steps_[i];
    switch (s.kind) {
      case Kind::kTap:
        result = driver.Tap(full(s.path));
        break;
      case Kind::kDrag:
        result = driver.Drag(full(s.path), s.to, s.steps);
        break;
      case Kind::kSwipe:
        result = driver.DragBy(full(s.path), s.to, s.steps);
        break;
      case Kind::kType:
        result = driver.TypeText(full(s.path), s.text);
        break;
      case Kind::kPinch:
        result = driver.PinchOn(full(s.path), s.from, s.distance, s.steps);
        break;
      case Kind::kShake:
        for (int n = 0; n < s.count; ++n) driver.Shake();
        break;
      case Kind::kHold:
        result = driver.Press(full(s.path), kHeldFinger);
        // A second hold that fails must not clear the flag, since the finger from the earlier hold
        // is still down.
        holding = holding || result.ok();
        break;
      case Kind::kLift:
        result = driver.Release(kHeldFinger);
        holding = false;
        break;
      case Kind::kPress:
        result = driver.LongPress(full(s.path), s.seconds);
        break;
      case Kind::kWait:
        driver.RunSeconds(s.seconds);
        break;
    }
    if (!result) result = Error{label_ + " step " + std::to_string(i + 1) + ": " + result.error().message};
  }
  // This also runs after a failed step, so the finger does not stay down for whatever uses the
  // driver next. The status is dropped to keep the step's own error as the result.
  if (holding) (void)driver.Release(kHeldFinger);
  return result;
}

}  // namespace engine
