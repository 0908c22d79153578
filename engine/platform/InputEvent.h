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
  kControl,    // either Ctrl key (the desktop pinch stand-in holds it)
  kCharacter,
};

// Pointer ids from here up belong to the desktop stand-ins (a second finger, the pinch pair); the
// platform numbers real fingers from 1 and below this.
constexpr int kStandInPointerBase = 100;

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
    kFocusGained,  // the window (the app, on a phone) came back to the front
  };
  Type type = Type::kPointerMove;
  // Mouse: 0. Touches: 1 + the finger's index as the platform reports it. The desktop stand-ins
  // use ids from kStandInPointerBase up (see DesktopStandIns).
  int pointerId = 0;
  // Mouse buttons: 0 left, 1 middle, 2 right. Touches are always 0. Only button 0 is a pointer
  // press; the desktop stand-ins turn the right button into a second finger.
  int button = 0;
  Vec2 position;
  Vec2 wheel;               // wheel steps, y positive away from the user
  Key key = Key::kUnknown;
  char32_t character = 0;   // for Key::kCharacter
  bool shift = false;
  bool control = false;
  bool repeat = false;
  std::string text;         // kTextInput: UTF-8 typed text
  // kAcceleration: in units of g, axes as a phone held upright reports them (x right, y up,
  // z out of the screen); at rest upright y is -1, lying face up z is -1.
  float ax = 0, ay = 0, az = 0;
};

}  // namespace engine
