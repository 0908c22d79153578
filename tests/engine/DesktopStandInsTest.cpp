// The desktop stand-ins for a second finger, a pinch and a shake, event by event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/DesktopStandIns.h"

using engine::DesktopStandIns;
using engine::InputEvent;
using engine::Key;
using engine::Vec2;
using Type = InputEvent::Type;

namespace {

// Button 0 is the left one, 1 the middle and 2 the right.
InputEvent Mouse(Type type, int button, Vec2 at) {
  InputEvent e;
  e.type = type;
  e.button = button;
  e.position = at;
  return e;
}
InputEvent Wheel(float notches, bool control, Vec2 at) {
  InputEvent e;
  e.type = Type::kWheel;
  e.wheel = {0, notches};
  e.control = control;
  e.position = at;
  return e;
}
InputEvent KeyEvent(Type type, Key key, char32_t c = 0) {
  InputEvent e;
  e.type = type;
  e.key = key;
  e.character = c;
  return e;
}

// "down 100 (10,20)", "move 101 (5,0)", "accel y=1.5", "wheel", "key" ...
std::string Describe(const InputEvent& e) {
  auto at = [&] { return " (" + std::to_string(static_cast<int>(e.position.x)) + "," + std::to_string(static_cast<int>(e.position.y)) + ")"; };
  switch (e.type) {
    case Type::kPointerDown: return "down " + std::to_string(e.pointerId) + at();
    case Type::kPointerUp: return "up " + std::to_string(e.pointerId) + at();
    case Type::kPointerMove: return "move " + std::to_string(e.pointerId) + at();
    case Type::kWheel: return "wheel";
    case Type::kKeyDown: return "keydown";
    case Type::kKeyUp: return "keyup";
    // Four characters are kept including any minus sign, so 0.5 reads "0.50" but -1 reads "-1.0".
    case Type::kAcceleration: return "accel y=" + std::to_string(e.ay).substr(0, 4);
    default: return "other";
  }
}

// Translate rewrites the list in place, adding, replacing or removing events, and the result shows
// what is left, in order. Time is a plain argument, so tests jump ahead without waiting.
std::vector<std::string> Poll(DesktopStandIns& s, std::vector<InputEvent> events, double now, bool typing = false) {
  s.Translate(events, now, typing);
  std::vector<std::string> out;
  for (auto& e : events) out.push_back(Describe(e));
  return out;
}

using Lines = std::vector<std::string>;

TEST(DesktopStandIns, RightButtonHoldsASecondFingerWhereItWentDown) {
  DesktopStandIns s;
  EXPECT_EQ(Poll(s, {Mouse(Type::kPointerDown, 2, {10, 20})}, 0), (Lines{"down 100 (10,20)"}));
  // The mouse moves on and presses elsewhere with the left button: two fingers down at once.
  EXPECT_EQ(Poll(s, {Mouse(Type::kPointerMove, 0, {300, 40}), Mouse(Type::kPointerDown, 0, {300, 40})}, 0.1),
            (Lines{"move 0 (300,40)", "down 0 (300,40)"}));
  EXPECT_EQ(Poll(s, {Mouse(Type::kPointerUp, 2, {300, 40}), Mouse(Type::kPointerDown, 1, {0, 0})}, 0.2),
            (Lines{"up 100 (10,20)"}))
      << "it lifts where it was held; the middle button is nothing";
}

TEST(DesktopStandIns, CtrlWheelPinchesAroundTheMouse) {
  DesktopStandIns s;  // fingers 160 apart, 12 per notch
  EXPECT_EQ(Poll(s, {Wheel(1, false, {0, 0})}, 0), (Lines{"wheel"})) << "a plain wheel scrolls";
  // The first notch puts both fingers down 80 either side of the mouse, then widens the gap from
  // 160 to 172, which places them 86 from x = 500, at 414 and 586.
  EXPECT_EQ(Poll(s, {Wheel(1, true, {500, 300})}, 0),
            (Lines{"down 101 (420,300)", "down 102 (580,300)", "move 101 (414,300)", "move 102 (586,300)"}));
  // Two notches back take 24 off 172, leaving 74 either side. The mouse is now at (0, 0), but the
  // centre stays where the pinch began.
  EXPECT_EQ(Poll(s, {Wheel(-2, true, {0, 0})}, 0.1), (Lines{"move 101 (426,300)", "move 102 (574,300)"}))
      << "towards you brings them together, around the first point";
  // The fingers lift before the key event that ended the pinch is passed on.
  EXPECT_EQ(Poll(s, {KeyEvent(Type::kKeyUp, Key::kControl)}, 0.2), (Lines{"up 101 (426,300)", "up 102 (574,300)", "keyup"}));
  // A pinch whose Ctrl release was missed lifts after resting.
  Poll(s, {Wheel(1, true, {0, 0})}, 1.0);
  // After 0.3 s without a notch the fingers are still held, and after 0.7 s they are lifted. Their
  // places at 86 either side show that the new pinch began at 160 again, not at the 148 the last
  // one ended with.
  EXPECT_EQ(Poll(s, {}, 1.3), (Lines{}));
  EXPECT_EQ(Poll(s, {}, 1.7), (Lines{"up 101 (-86,0)", "up 102 (86,0)"}));
}

TEST(DesktopStandIns, SKeyShakesOnceUnlessTyping) {
  DesktopStandIns s;
  InputEvent sensor;
  sensor.type = Type::kAcceleration;
  sensor.ay = -1;  // a device that reports, held upright
  // This poll only supplies a resting value. The shake below shows 0.5, which is 1.5 above it, and
  // then returns to -1 instead of 0.
  Poll(s, {sensor}, 0);
  EXPECT_EQ(Poll(s, {KeyEvent(Type::kKeyDown, Key::kCharacter, 's')}, 0.1), (Lines{"keydown", "accel y=0.50"}));
  EXPECT_EQ(Poll(s, {}, 0.2), (Lines{"accel y=-1.0"})) << "back at rest on the next poll";
  // The return to rest is sent once, so an idle poll adds nothing more.
  EXPECT_EQ(Poll(s, {}, 0.3), (Lines{}));
  EXPECT_EQ(Poll(s, {KeyEvent(Type::kKeyDown, Key::kCharacter, 's')}, 0.4, /*typing=*/true), (Lines{"keydown"}))
      << "an s typed into a text field is a letter";
}

}  // namespace
