#pragma once

#include <string>

#include "engine/base/Math.h"

namespace engine {

// Keys the game distinguishes. Printable keys arrive as kCharacter with `character` set.
enum class Key {
  kUnknown,
  kEscape,     // desktop stand-in for the phone's back key
  kBack,       // the phone's back key
  kReturn,
  kBackspace,
  kDelete,
  kTab,
  kLeft,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kCharacter,
};

// One input event from the platform, with positions already in canvas units (origin at the
// canvas centre, y up).
struct InputEvent {
  enum class Type {
    kPointerDown,
    kPointerUp,
    kPointerMove,
    kWheel,
    kKeyDown,
    kKeyUp,
    kTextInput,
    kAcceleration,
    kQuit,
  };
  Type type = Type::kPointerMove;
  // Mouse: 0. Touches: 1 + the finger's index as the platform reports it.
  int pointerId = 0;
  // Mouse buttons: 0 left, 1 middle, 2 right.
  int button = 0;
  Vec2 position;
  Vec2 wheel;               // wheel steps, y positive away from the user
  Key key = Key::kUnknown;
  char32_t character = 0;   // for Key::kCharacter
  bool shift = false;
  bool control = false;
  bool repeat = false;
  std::string text;         // kTextInput: UTF-8 typed text
  float ax = 0, ay = 0, az = 0;  // kAcceleration: in units of g
};

}  // namespace engine
