#include "engine/input/Input.h"

namespace engine {

void Input::BeginFrame(std::vector<InputEvent> events) {
  events_ = std::move(events);
  down_.clear();
  up_.clear();
  typed_.clear();
  for (const InputEvent& e : events_) {
    switch (e.type) {
      case InputEvent::Type::kKeyDown:
        if (!e.repeat) down_.insert(e.key);
        held_.insert(e.key);
        break;
      case InputEvent::Type::kKeyUp:
        up_.insert(e.key);
        held_.erase(e.key);
        break;
      case InputEvent::Type::kTextInput:
        typed_ += e.text;
        break;
      case InputEvent::Type::kQuit:
        quit_ = true;
        break;
      default:
        break;
    }
  }
}

}  // namespace engine
