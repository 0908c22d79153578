#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Math.h"
#include "engine/base/Result.h"
#include "engine/tween/Ease.h"

namespace engine {

class Resources;

// A named, timed animation of the nodes below one object: each track moves one property of one
// or more nodes through keyframes. Clips are data (JSON files under the resources' "animations/"
// folder, see resources/animations/README.md); ClipPlayer plays them.
//
// A key is [seconds, value] or [seconds, value, "Ease"]: the ease shapes the segment that arrives
// at that key (default Linear; the names are those of EaseName, "OutBack"). Before the first key a
// node holds the first key's value, after the last key the last one's. A value may be "rest": the
// node's own value as the template left it, so one track can scatter many sprites to the places
// the template gives them; "@path" is the same property of another node below the player, read
// when the clip starts (a target that code moves before playing, such as where coins fly to). A
// track with several nodes and a `stagger` starts node i `stagger` × i seconds later.
struct AnimationClip {
  enum class Property { kPosition, kScale, kRotation, kAlpha };

  struct Key {
    float time = 0;
    Vec2 value;        // floats use x
    bool rest = false; // the node's template value instead of `value`
    std::string ref;   // "@path" without the @: another node's value instead of `value`
    Ease ease = Ease::kLinear;
  };
  struct Track {
    std::vector<std::string> nodes;  // paths below the player's node
    Property property = Property::kPosition;
    float stagger = 0;
    std::vector<Key> keys;  // in increasing time
  };

  std::string name;
  // The node shown while this clip plays (and hidden while another clip plays); "" for none.
  std::string root;
  float duration = 0;  // seconds; the end of the last track unless the file gives more
  std::vector<Track> tracks;

  // The values of a track's keys for one node: `rest` for "rest" keys, `lookup(path)` for "@path"
  // keys, the key's own value otherwise.
  static std::vector<Vec2> ResolveKeys(const Track& track, Vec2 rest,
                                       const std::function<Vec2(const std::string& path)>& lookup);
  // The track's value at `seconds` into the clip for its node number `index`, given the values
  // of its keys (ResolveKeys).
  static Vec2 Sample(const Track& track, size_t index, float seconds, const std::vector<Vec2>& values);
};

// The clips of one animation file, by name.
class ClipSet {
 public:
  // Reads {"clips": {"<name>": {"root", "duration", "tracks": [...]}}}; errors name `label`
  // and the JSON path of the fault.
  static Result<std::shared_ptr<const ClipSet>> Parse(const nlohmann::json& json, std::string_view label);
  // The file "animations/<path>.json" of the resources, read once per path and then shared.
  static Result<std::shared_ptr<const ClipSet>> Load(const Resources& resources, std::string_view path);

  const AnimationClip* Find(std::string_view name) const;
  const std::map<std::string, AnimationClip, std::less<>>& clips() const { return clips_; }

 private:
  std::map<std::string, AnimationClip, std::less<>> clips_;
};

const char* PropertyName(AnimationClip::Property property);

}  // namespace engine
