#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/base/Handle.h"
#include "engine/base/Signal.h"
#include "engine/scene/Component.h"

namespace engine {

class Node;

// Plays the named clips of one animation file on the nodes below its own node: one clip at a
// time, once or looping, on game time multiplied by its own time scale (so it stands still at a
// time scale of 0, like tweens). When a clip played once reaches its end, the nodes keep their
// final values and onComplete runs with the clip's name.
//
// Values a clip calls "rest" are the nodes' values when the player first plays anything, so a
// clip replayed starts from the template's layout, not from where the last run left the nodes;
// "@path" values are read each time the clip starts.
// Alpha goes to a node's CanvasGroup when it has one (fading its subtree), else to its graphic.
//
// Template fields: clips (file below "animations/", without ".json"; required), timeScale (1),
// playOnStart (a clip name, "" for none), loop (false, for playOnStart).
class ClipPlayer : public Component {
 public:
  // Starts clip `name` from its beginning, replacing the one playing (which does not complete).
  // Returns false (and logs) when the file has no such clip or none is loaded.
  bool Play(std::string_view name, bool loop = false);
  // Stops where it is, without completion.
  void Stop();
  bool isPlaying() const { return current_ != nullptr; }
  // The clip playing, or "" when none.
  const std::string& currentClip() const;
  // Seconds into the clip playing (in clip time, so scaled by timeScale).
  float time() const { return time_; }

  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

  const ClipSet* clips() const { return clips_.get(); }
  void SetClips(std::shared_ptr<const ClipSet> clips);

  // Runs when a clip played once ends, with its name. Callbacks may play another clip.
  Signal<std::string> onComplete;

  void Deserialize(FieldReader& reader) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  // One node driven by one track, with the node's template value of that property.
  struct Binding {
    Handle<Node> node;
    const AnimationClip::Track* track = nullptr;
    size_t index = 0;  // the node's number within the track (its stagger step)
    Vec2 rest;
    std::vector<Vec2> values;  // of the track's keys for this node, resolved when the clip starts
  };
  struct ClipBindings {
    const AnimationClip* clip = nullptr;
    Handle<Node> root;
    std::vector<Binding> bindings;
  };

  void Bind();
  void Apply(const ClipBindings& clip, float seconds) const;
  static Vec2 Read(Node* node, AnimationClip::Property property);
  static void Write(Node* node, AnimationClip::Property property, Vec2 value);

  std::string clipsPath_;
  std::string playOnStart_;
  bool loopOnStart_ = false;
  float timeScale_ = 1;

  std::shared_ptr<const ClipSet> clips_;
  std::vector<ClipBindings> bound_;  // empty until the first Play
  ClipBindings* current_ = nullptr;
  bool loop_ = false;
  float time_ = 0;
};

}  // namespace engine
