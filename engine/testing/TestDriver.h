#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/base/Math.h"
#include "engine/base/Result.h"
#include "engine/platform/InputEvent.h"

#include <nlohmann/json.hpp>

namespace engine {

class Node;

// Plays the game the way a player would, for tests and the tour: a headless engine on a virtual
// clock, gestures that go through the real input path (events injected into the engine, hit
// tested and routed by the EventSystem), and readers of what the screen shows. Nodes are named
// by their path from the scene root ("Gallery/Buttons/Play").
//
// Every gesture runs the frames it needs and returns when it is complete; one that cannot be
// made (the node is missing, inactive, or covered by another raycast target at its centre)
// fails with a message naming the node, before any event is sent.
//
// Pointer ids: 0 is the mouse, 1 and 2 are the fingers of the two-finger gestures; gestures take
// the id to use where it matters.
class TestDriver {
 public:
  struct Options {
    Vec2 canvasSize{750, 1334};
    float frameSeconds = 1.0f / 60.0f;
    std::vector<std::filesystem::path> resourceRoots;  // empty: the default resource folders
  };

  // What a node shows, as far as tests care.
  struct NodeState {
    bool activeSelf = false;
    bool activeInHierarchy = false;
    std::string text;        // its Text, else its InputField's text, else the first Text below it
    std::string sprite;      // its Image's sprite path, empty without one
    Vec2 anchoredPosition;
    Vec2 worldPosition;      // of the pivot, in canvas units
    Vec2 localScale;
    float alpha = 1;         // its graphic's alpha times the transparency groups above it
  };

  // A headless engine of its own (only one engine may exist at a time).
  static Result<std::unique_ptr<TestDriver>> Create(const Options& options);
  static Result<std::unique_ptr<TestDriver>> Create() { return Create(Options{}); }
  // Drives an engine made elsewhere (the tour), which must outlive the driver.
  explicit TestDriver(Engine& engine, float frameSeconds = 1.0f / 60.0f);
  ~TestDriver();
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  Engine& engine() { return engine_; }
  HeadlessRunner& runner() { return runner_; }

  // Instantiates a template under the scene root and runs one frame, so its components have
  // awoken and started. Returns the template's root node.
  Result<Node*> Boot(std::string_view templatePath);
  // The same for a template given as JSON (a test's own small screen); `label` names it in errors.
  Result<Node*> Boot(const nlohmann::json& tree, std::string_view label);

  // ---- Time ----
  void RunFrames(int count);
  // Frames until `seconds` of virtual (unscaled) time have passed.
  void RunSeconds(float seconds);
  // Runs frames until `done` returns true; false when `realSecondsCap` of real time ran out
  // first. Frames run back to back on the virtual clock, except while a busy predicate reports
  // work in flight (a network request): then each frame also waits out its duration in real
  // time, so the answer can arrive without the test racing ahead.
  bool RunUntil(const std::function<bool()>& done, double realSecondsCap = 10.0);
  using BusyId = uint64_t;
  BusyId AddBusy(std::function<bool()> busy);
  void RemoveBusy(BusyId id);
  bool busy() const;

  // ---- Nodes ----
  Node* Find(std::string_view path) const;
  // The canvas point at the centre of the node's rectangle; fails when the node is missing.
  Result<Vec2> CenterOf(std::string_view path) const;
  Result<NodeState> Read(std::string_view path) const;

  // ---- Pointer gestures ----
  // Down and up at the node's centre, a frame after each.
  Status Tap(std::string_view path, int pointer = 0);
  // Down at the node's centre and a frame; the pointer stays down until Release.
  Status Press(std::string_view path, int pointer = 0);
  // Up where the pointer is, and a frame.
  Status Release(int pointer = 0);
  // Press, hold for `seconds` of virtual time, release.
  Status LongPress(std::string_view path, float seconds, int pointer = 0);
  // Drags the node to `anchoredPosition` (in its parent's layout), as a player drags a puzzle
  // piece: press at its centre, a first move just past the drag threshold (where the drag
  // begins and a following piece takes its offset from the finger), `steps` moves a frame each,
  // release. A node that follows the finger from the start of the drag ends exactly there. A
  // distance shorter than the threshold starts no drag.
  Status Drag(std::string_view path, Vec2 anchoredPosition, int steps = 10, int pointer = 0);
  // The pointer itself pressed at the node's centre and moved by `delta` canvas units, or to a
  // canvas point, then released (sliders, scratching, scroll views, release points that matter).
  Status DragBy(std::string_view path, Vec2 delta, int steps = 10, int pointer = 0);
  Status DragTo(std::string_view path, Vec2 canvasPoint, int steps = 10, int pointer = 0);
  // Fingers 1 and 2 down on two nodes in the same frame; they stay down until ReleaseAll.
  Status HoldBoth(std::string_view first, std::string_view second);
  // Lifts every pointer the driver holds down, in one frame.
  void ReleaseAll();
  // Two fingers (1 and 2) down on either side of `center`, `startDistance` apart, moved apart
  // or together over `steps` frames until `endDistance` apart, then lifted.
  void Pinch(Vec2 center, float startDistance, float endDistance, int steps = 10);
  Status PinchOn(std::string_view path, float startDistance, float endDistance, int steps = 10);

  // Single pointer events at canvas points, for gestures of a test's own; they run no frames.
  void PointerDown(int pointer, Vec2 at);
  void PointerMove(int pointer, Vec2 to);
  void PointerUp(int pointer);  // where the pointer is; nothing if it is not down

  // ---- Device and keys ----
  // One shake: for one frame the acceleration's y rises by 1.5 g, then returns.
  void Shake();
  // Taps the field to focus it and types `text` (one text event per character, in one frame).
  Status TypeText(std::string_view path, std::string_view text);
  // Types into whatever has focus.
  void Type(std::string_view text);
  // Key down, a frame, key up, a frame.
  void PressKey(Key key);
  void PressBack() { PressKey(Key::kEscape); }

  Status SaveScreenshot(const std::filesystem::path& file);

 private:
  TestDriver(std::unique_ptr<Engine> engine, float frameSeconds);
  Status DragPath(std::string_view path, Vec2 delta, int steps, int pointer, bool follow);
  // The node's centre when it is there to be touched, else why it is not.
  Result<Vec2> TouchPoint(std::string_view path) const;

  std::unique_ptr<Engine> owned_;
  Engine& engine_;
  HeadlessRunner runner_;
  std::map<int, Vec2> held_;  // pointers down, and where they are
  std::map<BusyId, std::function<bool()>> busy_;
  BusyId nextBusy_ = 1;
};

}  // namespace engine
