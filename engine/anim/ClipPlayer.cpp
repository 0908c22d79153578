/*
 * Plays clips on the nodes below its own node. Clips arrive through Deserialize or Awake, the
 * first Play binds every track to its nodes and records their rest values, and Update then
 * advances time_ and has Apply write the sampled values. The state forms a chain: current_ points
 * into bound_, and bound_ points into the set held by clips_, so replacing the clips must reset
 * both.
 */
#include "engine/anim/ClipPlayer.h"

#include <cmath>

#include "engine/context/EngineContext.h"
#include "engine/base/Log.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Graphic.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"

namespace engine {

void ClipPlayer::Deserialize(FieldReader& reader) {
  std::string path = clipsPath_;
  reader.Read("clips", path);
  reader.Read("timeScale", timeScale_);
  reader.Read("playOnStart", playOnStart_);
  reader.Read("loop", loopOnStart_);
  SetTimeScale(timeScale_);
  // Reading the same path again with clips already loaded keeps the set and its bindings, and does
  // not stop a running clip.
  if (path != clipsPath_ || !clips_) {
    clipsPath_ = path;
    if (clipsPath_.empty()) {
      reader.Fail("clips", "the animation file is required");
      return;
    }
    // Loaded while the template is built, so a missing or broken file fails the template.
    if (EngineContext* engine = EngineContext::TryGet()) {
      auto loaded = ClipSet::Load(engine->resources(), clipsPath_);
      if (!loaded) {
        reader.Fail("clips", loaded.error().message);
        return;
      }
      SetClips(loaded.value());
    }
  }
}

void ClipPlayer::SetClips(std::shared_ptr<const ClipSet> clips) {
  Stop();
  clips_ = std::move(clips);
  bound_.clear();
}

void ClipPlayer::Awake() {
  // Covers the case where Deserialize had a path but no engine context to load with.
  if (!clips_ && !clipsPath_.empty()) {
    auto loaded = ClipSet::Load(EngineContext::Get().resources(), clipsPath_);
    if (loaded) {
      SetClips(loaded.value());
    } else {
      Log::Error("ClipPlayer on " + node()->Path() + ": " + loaded.error().message);
    }
  }
}

void ClipPlayer::Start() {
  if (!playOnStart_.empty()) Play(playOnStart_, loopOnStart_);
}

const std::string& ClipPlayer::currentClip() const {
  // The method returns a reference, so the empty name needs storage that outlives the call.
  static const std::string none;
  return current_ ? current_->clip->name : none;
}

// Runs only while bound_ is empty. Play takes its pointer into bound_ after this has finished,
// because push_back may move the elements.
void ClipPlayer::Bind() {
  bound_.clear();
  for (const auto& [name, clip] : clips_->clips()) {
    ClipBindings cb;
    cb.clip = &clip;
    if (!clip.root.empty()) {
      cb.root = node()->Find(clip.root);
      if (!cb.root) Log::Error("ClipPlayer on " + node()->Path() + ": clip \"" + name + "\" has no root " + clip.root);
    }
    for (const auto& track : clip.tracks) {
      for (size_t i = 0; i < track.nodes.size(); ++i) {
        Node* target = node()->Find(track.nodes[i]);
        if (!target) {
          Log::Error("ClipPlayer on " + node()->Path() + ": clip \"" + name + "\" animates a missing node " +
                     track.nodes[i]);
          continue;
        }
        // Keeps i as the node's number in the track even when an earlier node was missing, so the
        // stagger of the others does not shift.
        cb.bindings.push_back({target, &track, i, Read(target, track.property), {}});
      }
    }
    bound_.push_back(std::move(cb));
  }
}

bool ClipPlayer::Play(std::string_view name, bool loop) {
  const AnimationClip* clip = clips_ ? clips_->Find(name) : nullptr;
  // An unknown name returns before anything changes, so a clip already running goes on.
  if (!clip) {
    Log::Error("ClipPlayer on " + node()->Path() + ": no clip named \"" + std::string(name) + "\"");
    return false;
  }
  // Every clip's nodes are bound, and their rest values read, before any clip moves them.
  if (bound_.empty()) Bind();
  for (auto& cb : bound_) {
    if (cb.clip == clip) current_ = &cb;
  }
  for (Binding& b : current_->bindings) {
    const auto property = b.track->property;
    // "@path" values are read anew at each Play, from where the other node is now, while b.rest
    // still dates from Bind and is unaffected by earlier playing.
    b.values = AnimationClip::ResolveKeys(*b.track, b.rest, [this, property](const std::string& path) {
      if (Node* other = node()->Find(path)) return Read(other, property);
      Log::Error("ClipPlayer on " + node()->Path() + ": no node " + path + " to read a key from");
      return Vec2{};
    });
  }
  for (const auto& cb : bound_) {
    if (Node* root = cb.root.Get()) root->SetActive(cb.clip == clip);
  }
  loop_ = loop;
  time_ = 0;
  // Writes the first values at once, so the nodes do not show their old state until the next
  // Update.
  Apply(*current_, 0);
  return true;
}

// Leaves the nodes as they are and does not invoke onComplete.
void ClipPlayer::Stop() { current_ = nullptr; }

void ClipPlayer::Update() {
  if (!current_) return;
  time_ += EngineContext::Get().time().deltaTime * timeScale_;
  const float duration = current_->clip->duration;
  if (time_ < duration) {
    Apply(*current_, time_);
    return;
  }
  if (loop_ && duration > 0) {
    // Keeps the overshoot so that loops stay in time: 2.3 seconds into a clip of 2 goes on at 0.3.
    // The duration test above keeps fmod from dividing by zero.
    time_ = std::fmod(time_, duration);
    Apply(*current_, time_);
    return;
  }
  // A frame usually steps past the end, so the final values are written for exactly the clip's
  // duration.
  Apply(*current_, duration);
  // The name is copied and the state settled before the signal, because a subscriber may call Play
  // or SetClips; clearing current_ afterwards would stop the clip it had just started.
  const std::string name = current_->clip->name;
  current_ = nullptr;
  time_ = duration;
  onComplete.Invoke(name);
}

void ClipPlayer::Apply(const ClipBindings& clip, float seconds) const {
  for (const Binding& b : clip.bindings) {
    if (Node* n = b.node.Get()) Write(n, b.track->property, AnimationClip::Sample(*b.track, b.index, seconds, b.values));
  }
}

Vec2 ClipPlayer::Read(Node* node, AnimationClip::Property property) {
  switch (property) {
    case AnimationClip::Property::kPosition: return node->anchoredPosition();
    case AnimationClip::Property::kScale: return node->localScale();
    case AnimationClip::Property::kRotation: return {node->localRotation(), 0};
    case AnimationClip::Property::kAlpha:
      // A CanvasGroup takes precedence over a Graphic. Write must keep the same order, or a rest
      // value read from one component would be written to the other.
      if (auto* group = node->GetComponent<CanvasGroup>()) return {group->alpha(), 0};
      if (auto* graphic = node->GetComponent<Graphic>()) return {graphic->alpha(), 0};
      return {1, 0};
  }
  return {};
}

void ClipPlayer::Write(Node* node, AnimationClip::Property property, Vec2 value) {
  switch (property) {
    case AnimationClip::Property::kPosition: node->SetAnchoredPosition(value); break;
    case AnimationClip::Property::kScale: node->SetLocalScale(value); break;
    case AnimationClip::Property::kRotation: node->SetLocalRotation(value.x); break;
    case AnimationClip::Property::kAlpha:
      if (auto* group = node->GetComponent<CanvasGroup>()) {
        group->SetAlpha(value.x);
      } else if (auto* graphic = node->GetComponent<Graphic>()) {
        graphic->SetAlpha(value.x);
      }
      break;
  }
}

}  // namespace engine
