/*
 * Plays the part of a user for an engine: it finds nodes by path, injects input events at their
 * positions and runs frames so the engine can react. The pointer methods at the bottom layer
 * inject one event and note in `held_` where the pointer is, without running a frame. Gestures
 * such as Tap, Drag and Pinch are built from them, with frames run between the events. Those that
 * take a path first ask TouchPoint whether the node can really be hit, so a hidden or covered node
 * gives an error instead of a touch that goes elsewhere.
 */
#include "engine/testing/TestDriver.h"

#include <chrono>
#include <thread>

#include "engine/input/EventSystem.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Graphic.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/template/Templates.h"
#include "engine/widgets/InputField.h"

namespace engine {

namespace {

// A node's path as Find takes it: from below the scene root.
std::string PathBelowRoot(const Node* n) {
  // The walk stops at the node without a parent, so the scene root's name is left out: for "ok" in
  // "Panel" under the root the result is "Panel/ok". The root itself gives an empty path.
  std::string path;
  for (; n && n->parent(); n = n->parent()) path = path.empty() ? n->name() : n->name() + "/" + path;
  return path;
}

}  // namespace

Result<std::unique_ptr<TestDriver>> TestDriver::Create(const Options& options) {
  Engine::Options eo;
  eo.headless = true;
  eo.canvasSize = options.canvasSize;
  eo.resourceRoots = options.resourceRoots;
  auto made = Engine::Create(eo);
  if (!made) return made.error();
  return std::unique_ptr<TestDriver>(new TestDriver(std::move(made).value(), options.frameSeconds));
}

// `owned_` has to be initialised before `engine_`, which refers to the engine it holds, and
// `runner_` after both. Members are initialised in the order the class declares them, so that
// order must be kept.
TestDriver::TestDriver(std::unique_ptr<Engine> engine, float frameSeconds)
    : owned_(std::move(engine)), engine_(*owned_), runner_(engine_, frameSeconds) {}

// The engine stays the caller's here and has to outlive the driver, which keeps a reference to it.
TestDriver::TestDriver(Engine& engine, float frameSeconds) : engine_(engine), runner_(engine_, frameSeconds) {}

TestDriver::~TestDriver() = default;

// One frame runs before the node is returned, so the tree has been through an update by the time a
// test looks at it. Booting again adds another tree beside the first.
Result<Node*> TestDriver::Boot(std::string_view templatePath) {
  auto root = engine_.templates().Instantiate(templatePath, engine_.scene().root());
  if (!root) return root.error();
  RunFrames(1);
  return root.value();
}

Result<Node*> TestDriver::Boot(const nlohmann::json& tree, std::string_view label) {
  auto built = engine_.templates().BuildFromJson(tree, label);
  if (!built) return built.error();
  Node* root = engine_.scene().root()->AddChild(std::move(built).value());
  RunFrames(1);
  return root;
}

void TestDriver::RunFrames(int count) { runner_.RunFrames(count); }

void TestDriver::RunSeconds(float seconds) { runner_.RunSeconds(seconds); }

// The condition is tested before the clock, so one that already holds succeeds without running a
// frame, even with a cap of 0. The cap counts real seconds, not the frames' own time, and is
// checked between frames, so a slow frame can run past it.
bool TestDriver::RunUntil(const std::function<bool()>& done, double realSecondsCap) {
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  auto frame = std::chrono::duration<double>(runner_.frameSeconds());
  while (true) {
    if (done()) return true;
    if (std::chrono::duration<double>(Clock::now() - start).count() > realSecondsCap) return false;
    bool waiting = busy();
    auto frameStart = Clock::now();
    runner_.RunFrames(1);
    // Real time passes only for what is still on its way: a frame that delivered the last answer
    // is followed at once by the next.
    if (!waiting || !busy()) continue;
    // With frames of 20 ms, one that took 5 ms leaves about 15 ms to wait, and one that took
    // longer than 20 ms leaves a negative rest and no wait. The thread sleeps until the frame's
    // end when WaitIdle returns false.
    const auto frameEnd = frameStart + std::chrono::duration_cast<Clock::duration>(frame);
    const double idle = std::chrono::duration<double>(frameEnd - Clock::now()).count();
    if (idle > 0 && !engine_.loop().WaitIdle(idle)) std::this_thread::sleep_until(frameEnd);
  }
}

// Ids count up and are not handed out again after a removal. Whatever the callback refers to must
// live until RemoveBusy is called with its id.
TestDriver::BusyId TestDriver::AddBusy(std::function<bool()> busy) {
  BusyId id = nextBusy_++;
  busy_.emplace(id, std::move(busy));
  return id;
}

void TestDriver::RemoveBusy(BusyId id) { busy_.erase(id); }

bool TestDriver::busy() const {
  // Empty callbacks are skipped because calling an empty std::function throws.
  for (auto& [id, fn] : busy_)
    if (fn && fn()) return true;
  return false;
}

Node* TestDriver::Find(std::string_view path) const { return engine_.scene().root()->Find(path); }

// Gives the centre whether or not the node is active or covered; TouchPoint is the one that checks
// those.
Result<Vec2> TestDriver::CenterOf(std::string_view path) const {
  Node* n = Find(path);
  if (!n) return Error{"no node at \"" + std::string(path) + "\""};
  return n->TransformPoint(n->rect().center());
}

Result<Vec2> TestDriver::TouchPoint(std::string_view path) const {
  Node* n = Find(path);
  if (!n) return Error{"no node at \"" + std::string(path) + "\""};
  if (!n->activeInHierarchy()) return Error{"\"" + std::string(path) + "\" is not active"};
  Vec2 at = n->TransformPoint(n->rect().center());
  Node* hit = engine_.System<EventSystem>().Raycast(at);
  if (!hit) return Error{"nothing takes the pointer at the centre of \"" + std::string(path) + "\" (no raycast target)"};
  // A hit on a descendant counts as a hit on the node, so a button whose label lies over its
  // centre can still be tapped. Any other node found there means the touch would miss its target.
  if (hit != n && !n->IsAncestorOf(hit))
    return Error{"\"" + std::string(path) + "\" is covered at its centre by \"" + PathBelowRoot(hit) + "\""};
  return at;
}

Result<TestDriver::NodeState> TestDriver::Read(std::string_view path) const {
  Node* n = Find(path);
  if (!n) return Error{"no node at \"" + std::string(path) + "\""};
  NodeState s;
  s.activeSelf = n->activeSelf();
  s.activeInHierarchy = n->activeInHierarchy();
  // The node's own Text wins, then its InputField, and otherwise the first Text found below it,
  // which lets a test read a button's caption by the button's path.
  if (auto* text = n->GetComponent<Text>()) {
    s.text = text->text();
  } else if (auto* field = n->GetComponent<InputField>()) {
    s.text = field->text();
  } else {
    std::vector<Text*> texts;
    n->GetComponentsInChildren(texts, true);
    if (!texts.empty()) s.text = texts.front()->text();
  }
  if (auto* image = n->GetComponent<Image>()) s.sprite = image->spriteName();
  s.anchoredPosition = n->anchoredPosition();
  s.worldPosition = n->worldPosition();
  s.localScale = n->localScale();
  // The node's own alpha is multiplied by that of the enabled groups from the node upwards. A
  // graphic at 0.5 in groups of 0.5 and 0.8 gives 0.2. If the inner group ignores its parents, it
  // still counts itself but ends the walk, giving 0.25. A disabled group is passed over together
  // with its ignore flag.
  float alpha = 1;
  if (auto* g = n->GetComponent<Graphic>()) alpha = g->alpha();
  for (const Node* p = n; p; p = p->parent()) {
    auto* group = p->GetComponent<CanvasGroup>();
    if (!group || !group->enabled()) continue;
    alpha *= group->alpha();
    if (group->ignoreParentGroups()) break;
  }
  s.alpha = alpha;
  return s;
}

void TestDriver::PointerDown(int pointer, Vec2 at) {
  InputEvent e;
  e.type = InputEvent::Type::kPointerDown;
  e.pointerId = pointer;
  e.position = at;
  engine_.InjectEvent(e);
  // The position is kept because PointerUp takes none and lifts the pointer where it was last put.
  held_[pointer] = at;
}

void TestDriver::PointerMove(int pointer, Vec2 to) {
  InputEvent e;
  e.type = InputEvent::Type::kPointerMove;
  e.pointerId = pointer;
  e.position = to;
  engine_.InjectEvent(e);
  held_[pointer] = to;
}

void TestDriver::PointerUp(int pointer) {
  auto it = held_.find(pointer);
  // A pointer that is not held sends no event. Release turns the same case into an error for its
  // callers.
  if (it == held_.end()) return;
  InputEvent e;
  e.type = InputEvent::Type::kPointerUp;
  e.pointerId = pointer;
  e.position = it->second;
  engine_.InjectEvent(e);
  held_.erase(it);
}

// Press and Release run a frame each, so the pointer is down for a frame before it comes up. If
// Press fails, nothing went down and there is nothing to release.
Status TestDriver::Tap(std::string_view path, int pointer) {
  if (Status s = Press(path, pointer); !s) return s;
  return Release(pointer);
}

Status TestDriver::Press(std::string_view path, int pointer) {
  auto at = TouchPoint(path);
  if (!at) return at.error();
  PointerDown(pointer, at.value());
  RunFrames(1);
  return Status::Ok();
}

Status TestDriver::Release(int pointer) {
  if (!held_.count(pointer)) return Error{"pointer " + std::to_string(pointer) + " is not down"};
  PointerUp(pointer);
  RunFrames(1);
  return Status::Ok();
}

Status TestDriver::LongPress(std::string_view path, float seconds, int pointer) {
  if (Status s = Press(path, pointer); !s) return s;
  // This time comes on top of the frame Press has already run.
  RunSeconds(seconds);
  return Release(pointer);
}

Status TestDriver::Drag(std::string_view path, Vec2 anchoredPosition, int steps, int pointer) {
  Node* n = Find(path);
  if (!n) return Error{"no node at \"" + std::string(path) + "\""};
  Vec2 localDelta = anchoredPosition - n->anchoredPosition();
  // Anchored positions are in the parent's units while the pointer moves in world units. Going
  // from (10, 0) to (110, 0) is a local step of 100, which under a parent scaled by 2 becomes a
  // pointer path of 200.
  Vec2 delta = n->parent() ? n->parent()->LocalToWorld().ApplyVector(localDelta) : localDelta;
  return DragPath(path, delta, steps, pointer, /*follow=*/true);
}

// The path is measured from the node's centre, where the pointer goes down, so the pointer ends on
// `canvasPoint` itself, wherever the node ends up.
Status TestDriver::DragTo(std::string_view path, Vec2 canvasPoint, int steps, int pointer) {
  auto at = CenterOf(path);
  if (!at) return at.error();
  return DragPath(path, canvasPoint - at.value(), steps, pointer, /*follow=*/false);
}

Status TestDriver::DragBy(std::string_view path, Vec2 delta, int steps, int pointer) {
  return DragPath(path, delta, steps, pointer, /*follow=*/false);
}

Status TestDriver::DragPath(std::string_view path, Vec2 delta, int steps, int pointer, bool follow) {
  auto start = TouchPoint(path);
  if (!start) return start.error();
  Vec2 from = start.value();
  PointerDown(pointer, from);
  RunFrames(1);
  // A drag begins where the pointer passes the threshold, and a piece that follows the finger
  // keeps the offset it had there. The first move passes the threshold a little; when the node is
  // to follow, the rest of the path is shifted by that first move, so the node moves by `delta`.
  float length = delta.Length();
  float threshold = engine_.dragThreshold();
  Vec2 shift;
  // With a threshold of 10 and a delta of 100, the first move goes to 12.5. A following drag then
  // ends at 112.5, so the node covers 100 from there; otherwise the pointer ends at 100. A
  // non-following delta of 11 skips the extra move, which would overshoot its end. The test for a
  // length above 0 prevents a division by zero when the threshold is 0.
  if (length >= threshold && length > 0) {
    Vec2 past = delta * (threshold * 1.25f / length);
    if (follow) shift = past;
    if (follow || past.Length() < length) {
      PointerMove(pointer, from + past);
      RunFrames(1);
    }
  }
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    // Positions are worked out from the start rather than added up, so rounding does not build up
    // and the last move covers the whole delta.
    PointerMove(pointer, from + shift + delta * (static_cast<float>(i) / static_cast<float>(steps)));
    RunFrames(1);
  }
  PointerUp(pointer);
  RunFrames(1);
  return Status::Ok();
}

// Both points are checked before either pointer goes down, so a failure leaves nothing pressed. On
// success pointers 1 and 2 stay down until released, for example by ReleaseAll.
Status TestDriver::HoldBoth(std::string_view first, std::string_view second) {
  auto a = TouchPoint(first);
  if (!a) return a.error();
  auto b = TouchPoint(second);
  if (!b) return b.error();
  PointerDown(1, a.value());
  PointerDown(2, b.value());
  RunFrames(1);
  return Status::Ok();
}

// PointerUp erases its entry from `held_`, so the loop takes the first one afresh each time
// instead of iterating over the map.
void TestDriver::ReleaseAll() {
  while (!held_.empty()) PointerUp(held_.begin()->first);
  RunFrames(1);
}

// The fingers lie on a horizontal line, half the distance to either side of the centre. From 120
// to 360 in 20 steps, the first step is a distance of 132, with the fingers 66 from the centre.
void TestDriver::Pinch(Vec2 center, float startDistance, float endDistance, int steps) {
  auto place = [&](float distance) {
    return std::pair<Vec2, Vec2>{center - Vec2{distance / 2, 0}, center + Vec2{distance / 2, 0}};
  };
  auto [a, b] = place(startDistance);
  PointerDown(1, a);
  PointerDown(2, b);
  RunFrames(1);
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);
    auto [pa, pb] = place(startDistance + (endDistance - startDistance) * t);
    PointerMove(1, pa);
    PointerMove(2, pb);
    RunFrames(1);
  }
  PointerUp(1);
  PointerUp(2);
  RunFrames(1);
}

// The check covers the node's centre, not the two points where the fingers land.
Status TestDriver::PinchOn(std::string_view path, float startDistance, float endDistance, int steps) {
  auto at = TouchPoint(path);
  if (!at) return at.error();
  Pinch(at.value(), startDistance, endDistance, steps);
  return Status::Ok();
}

void TestDriver::Shake() {
  // The jolt is added to the current reading and taken back a frame later, so repeated shakes
  // arrive as separate peaks and the reading ends where it began.
  Acceleration rest = engine_.input().acceleration();
  InputEvent e;
  e.type = InputEvent::Type::kAcceleration;
  e.ax = rest.x;
  e.ay = rest.y + 1.5f;
  e.az = rest.z;
  engine_.InjectEvent(e);
  RunFrames(1);
  e.ay = rest.y;
  engine_.InjectEvent(e);
  RunFrames(1);
}

// Type names no node, so the tap has to come first to select the field.
Status TestDriver::TypeText(std::string_view path, std::string_view text) {
  if (Status s = Tap(path); !s) return s;
  Type(text);
  return Status::Ok();
}

void TestDriver::Type(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so they stay with the byte before
    // them. "é" is C3 A9 and goes out as one event, never as two broken halves.
    size_t next = i + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    InputEvent e;
    e.type = InputEvent::Type::kTextInput;
    e.text = std::string(text.substr(i, next - i));
    engine_.InjectEvent(e);
    i = next;
  }
  // The characters are all injected before this single frame.
  RunFrames(1);
}

void TestDriver::PressKey(Key key) {
  InputEvent e;
  e.type = InputEvent::Type::kKeyDown;
  e.key = key;
  engine_.InjectEvent(e);
  RunFrames(1);
  // The same event is sent again with its type changed, so the key that comes up is the one that
  // went down.
  e.type = InputEvent::Type::kKeyUp;
  engine_.InjectEvent(e);
  RunFrames(1);
}

Status TestDriver::SaveScreenshot(const std::filesystem::path& file) { return engine_.SaveScreenshot(file); }

}  // namespace engine
