/*
 * Reads animation files into shared, read-only clip sets and computes the value of a track at a
 * given time. Load finds and caches the file, Parse checks its outer shape, and ClipReader
 * descends from clip to track to key, where the first fault ends the whole read. For playback,
 * ResolveKeys turns a track's keys into plain values once per node, and Sample then interpolates
 * between them. Sample relies on what ReadTrack enforces: at least one key, and key times that
 * never decrease.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "engine/resources/Resources.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Compares against EaseName for each enum value up to kInOutBounce, so an ease placed after that
// one would not be found here.
std::optional<Ease> EaseFromName(std::string_view name) {
  for (int i = 0; i <= static_cast<int>(Ease::kInOutBounce); ++i) {
    const auto ease = static_cast<Ease>(i);
    if (name == EaseName(ease)) return ease;
  }
  return std::nullopt;
}

std::optional<AnimationClip::Property> PropertyFromName(std::string_view name) {
  using P = AnimationClip::Property;
  // A new property has to be added to this list as well as to PropertyName, or files cannot name
  // it.
  for (P p : {P::kPosition, P::kScale, P::kRotation, P::kAlpha})
    if (name == PropertyName(p)) return p;
  return std::nullopt;
}

// Only these two accept an [x, y] pair in a key; rotation and alpha are single numbers kept in x.
bool IsVectorProperty(AnimationClip::Property p) {
  return p == AnimationClip::Property::kPosition || p == AnimationClip::Property::kScale;
}

// Reads the clips of one file; the first fault stops it with a message naming its JSON path.
class ClipReader {
 public:
  // Only a view of the label is kept, so the caller's text must outlive the reader.
  explicit ClipReader(std::string_view label) : label_(label) {}

  std::optional<Error> error;

  void Fail(const std::string& path, const std::string& message) {
    if (!error) error = Error{std::string(label_) + ": " + path + ": " + message};
  }

  // The property must be known beforehand, because it decides which forms of value are accepted.
  // On failure the key may be partly filled and the caller drops it.
  bool ReadKey(const Json& j, AnimationClip::Property property, const std::string& path, AnimationClip::Key& key) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3 || !j[0].is_number()) {
      Fail(path, "a key is [seconds, value] or [seconds, value, \"Ease\"]");
      return false;
    }
    key.time = j[0].get<float>();
    const Json& v = j[1];
    if (v.is_string() && v.get<std::string>() == "rest") {
      key.rest = true;
    } else if (v.is_string() && v.get<std::string>().size() > 1 && v.get<std::string>()[0] == '@') {
      // A lone "@" names no node; it fails the length test above and ends in the "not a value"
      // error.
      key.ref = v.get<std::string>().substr(1);
    } else if (v.is_number()) {
      const float f = v.get<float>();
      // A single number scales both axes alike; for the other properties it is the value.
      key.value = property == AnimationClip::Property::kScale ? Vec2{f, f} : Vec2{f, 0};
      // A single number cannot say which axis it means, so a position given that way is refused.
      if (property == AnimationClip::Property::kPosition) {
        Fail(path + "[1]", "a position is [x, y]");
        return false;
      }
    } else if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() && IsVectorProperty(property)) {
      key.value = {v[0].get<float>(), v[1].get<float>()};
    } else {
      Fail(path + "[1]", std::string("not a value of ") + PropertyName(property));
      return false;
    }
    if (j.size() == 3) {
      const auto ease = j[2].is_string() ? EaseFromName(j[2].get<std::string>()) : std::nullopt;
      if (!ease) {
        Fail(path + "[2]", "unknown ease (use the names of engine/tween/Ease.h without the k, \"OutBack\")");
        return false;
      }
      key.ease = *ease;
    }
    return true;
  }

  bool ReadTrack(const Json& j, const std::string& path, AnimationClip::Track& track) {
    if (!j.is_object()) {
      Fail(path, "a track is an object");
      return false;
    }
    // Unknown fields are errors, so a misspelt "stagger" is reported instead of silently leaving
    // the delay at 0.
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (k != "nodes" && k != "property" && k != "stagger" && k != "keys") {
        Fail(path + "." + k, "unknown field");
        return false;
      }
    }
    // The contains test must come first: operator[] on a const Json requires that the key exists.
    const Json* nodes = j.contains("nodes") ? &j["nodes"] : nullptr;
    if (!nodes || !nodes->is_array() || nodes->empty()) {
      Fail(path + ".nodes", "a list of node paths is required");
      return false;
    }
    for (const Json& n : *nodes) {
      if (!n.is_string()) {
        Fail(path + ".nodes", "node paths are strings");
        return false;
      }
      track.nodes.push_back(n.get<std::string>());
    }
    const auto property = j.contains("property") && j["property"].is_string()
                              ? PropertyFromName(j["property"].get<std::string>())
                              : std::nullopt;
    if (!property) {
      Fail(path + ".property", "one of position, scale, rotation, alpha");
      return false;
    }
    track.property = *property;
    if (j.contains("stagger")) {
      if (!j["stagger"].is_number() || j["stagger"].get<float>() < 0) {
        Fail(path + ".stagger", "seconds, 0 or more");
        return false;
      }
      track.stagger = j["stagger"].get<float>();
    }
    const Json* keys = j.contains("keys") ? &j["keys"] : nullptr;
    if (!keys || !keys->is_array() || keys->empty()) {
      Fail(path + ".keys", "at least one key is required");
      return false;
    }
    for (size_t i = 0; i < keys->size(); ++i) {
      AnimationClip::Key key;
      const std::string keyPath = path + ".keys[" + std::to_string(i) + "]";
      if (!ReadKey((*keys)[i], track.property, keyPath, key)) return false;
      // Equal times are allowed and make a jump: with values 5 and 9 both at second 1, the track
      // runs towards 5 and shows 9 from second 1 on.
      if (!track.keys.empty() && key.time < track.keys.back().time) {
        Fail(keyPath, "keys must be in increasing time");
        return false;
      }
      track.keys.push_back(key);
    }
    return true;
  }

  bool ReadClip(const Json& j, const std::string& path, AnimationClip& clip) {
    if (!j.is_object()) {
      Fail(path, "a clip is an object");
      return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      // "comment" is accepted but not read, which leaves room for notes in the file.
      if (k != "root" && k != "duration" && k != "tracks" && k != "comment") {
        Fail(path + "." + k, "unknown field");
        return false;
      }
    }
    if (j.contains("root")) {
      if (!j["root"].is_string()) {
        Fail(path + ".root", "a node path");
        return false;
      }
      clip.root = j["root"].get<std::string>();
    }
    const Json* tracks = j.contains("tracks") ? &j["tracks"] : nullptr;
    if (!tracks || !tracks->is_array()) {
      Fail(path + ".tracks", "a list of tracks is required");
      return false;
    }
    float end = 0;
    for (size_t i = 0; i < tracks->size(); ++i) {
      AnimationClip::Track track;
      if (!ReadTrack((*tracks)[i], path + ".tracks[" + std::to_string(i) + "]", track)) return false;
      // The last node starts latest, so it sets the track's end: 3 nodes, a stagger of 0.1 and a
      // last key at 0.5 end at 0.7. ReadTrack guarantees a node and a key, so neither back() nor
      // the subtraction meets an empty list.
      end = std::max(end, track.keys.back().time + track.stagger * static_cast<float>(track.nodes.size() - 1));
      clip.tracks.push_back(std::move(track));
    }
    clip.duration = end;
    if (j.contains("duration")) {
      // A shorter duration would cut off the last keys. A longer one holds the final values for
      // the remaining time, for example as a pause between loops.
      if (!j["duration"].is_number() || j["duration"].get<float>() < end) {
        Fail(path + ".duration", "seconds, no shorter than the last key");
        return false;
      }
      clip.duration = j["duration"].get<float>();
    }
    return true;
  }

 private:
  std::string_view label_;
};

}  // namespace

const char* PropertyName(AnimationClip::Property property) {
  switch (property) {
    case AnimationClip::Property::kPosition: return "position";
    case AnimationClip::Property::kScale: return "scale";
    case AnimationClip::Property::kRotation: return "rotation";
    case AnimationClip::Property::kAlpha: return "alpha";
  }
  return "position";
}

// Returns exactly one value per key, in key order, since Sample uses the same index for both
// lists. A reference key without a lookup function falls back to its own value.
std::vector<Vec2> AnimationClip::ResolveKeys(const Track& track, Vec2 rest,
                                             const std::function<Vec2(const std::string& path)>& lookup) {
  std::vector<Vec2> values;
  values.reserve(track.keys.size());
  for (const Key& k : track.keys) {
    if (k.rest) {
      values.push_back(rest);
    } else if (!k.ref.empty() && lookup) {
      values.push_back(lookup(k.ref));
    } else {
      values.push_back(k.value);
    }
  }
  return values;
}

Vec2 AnimationClip::Sample(const Track& track, size_t index, float seconds, const std::vector<Vec2>& values) {
  // Each node runs on its own delayed clock: with a stagger of 0.1, node 2 at second 0.5 is
  // sampled at 0.3.
  const float t = seconds - track.stagger * static_cast<float>(index);
  const std::vector<Key>& keys = track.keys;
  // These two returns also cover a single key, and leave t strictly between the first and last
  // times, so the search below finds a key that has another before it.
  if (t <= keys.front().time) return values.front();
  if (t >= keys.back().time) return values.back();
  // The first key after t; the segment runs from the one before it.
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  const size_t b = static_cast<size_t>(next - keys.begin());
  const size_t a = b - 1;
  const float span = keys[b].time - keys[a].time;
  // For keys at 0 and 2 seconds with values 10 and 30, t = 0.5 gives u = 0.25 and, with a linear
  // ease, the value 15.
  const float u = span > 0 ? (t - keys[a].time) / span : 1.0f;
  return Vec2::Lerp(values[a], values[b], ApplyEase(keys[b].ease, u));
}

Result<std::shared_ptr<const ClipSet>> ClipSet::Parse(const nlohmann::json& json, std::string_view label) {
  ClipReader reader(label);
  auto set = std::make_shared<ClipSet>();
  if (!json.is_object() || !json.contains("clips") || !json["clips"].is_object()) {
    return Error{std::string(label) + ": $: expected {\"clips\": {\"<name>\": {...}}}"};
  }
  for (auto it = json["clips"].begin(); it != json["clips"].end(); ++it) {
    AnimationClip clip;
    clip.name = it.key();
    // Each path on which ReadClip returns false has called Fail first, so the error is present
    // here.
    if (!reader.ReadClip(it.value(), "$.clips." + it.key(), clip)) return *reader.error;
    // The pair builds its key before its value, so the name is copied before the clip is moved
    // from.
    set->clips_.emplace(clip.name, std::move(clip));
  }
  return std::shared_ptr<const ClipSet>(std::move(set));
}

Result<std::shared_ptr<const ClipSet>> ClipSet::Load(const Resources& resources, std::string_view path) {
  const std::string resourcePath = "animations/" + std::string(path);
  const auto file = resources.Find(resourcePath, {".json"});
  if (!file) return Error{resourcePath + ".json: no such animation file in the resources"};
  // One parse per file for the run: clip files are read-only data. Main thread only.
  static std::map<std::string, std::shared_ptr<const ClipSet>> cache;
  if (auto it = cache.find(file->string()); it != cache.end()) return it->second;
  std::ifstream in(*file);
  // The false turns parse exceptions off; bad input comes back as a discarded value, tested next.
  Json json = Json::parse(in, nullptr, false);
  if (json.is_discarded()) return Error{file->string() + ": malformed JSON"};
  auto parsed = Parse(json, file->string());
  // Only successful reads are cached, so a file that failed is read again on the next call.
  if (parsed) cache.emplace(file->string(), parsed.value());
  return parsed;
}

// The map's std::less<> allows a search by string_view without building a string. The pointer
// returned is valid only as long as the set lives.
const AnimationClip* ClipSet::Find(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

}  // namespace engine
