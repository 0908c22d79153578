/*
 * Turns JSON template files into trees of nodes. Load finds, parses and caches a file, BuildNode
 * walks its JSON recursively, and a node with a "template" key goes to BuildNested, which builds
 * the inner file and then applies what the including one says about it. Components are created by
 * name in the ComponentRegistry and fill themselves through a FieldReader. Errors in the JSON are
 * recorded in the TemplateBuild with their path, loops stop once it has failed, and the tree built
 * so far is dropped. References are resolved only after a file's whole tree exists.
 */
#include "engine/template/Templates.h"

#include <algorithm>

#include <fstream>
#include <set>
#include <sstream>

#include "engine/resources/Resources.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr int kMaxNesting = 16;

// Anchor presets: name -> (anchorMin, anchorMax). Pivots stay as given (default the centre).
bool AnchorPreset(const std::string& name, Vec2& mn, Vec2& mx) {
  struct Preset {
    const char* name;
    Vec2 mn, mx;
  };
  // An axis whose min and max are equal is a fixed point; one where they differ is stretched.
  // "top-stretch" runs from 0 to 1 in x with y held at 1. ApplyRect relies on this difference.
  static const Preset kPresets[] = {
      {"center", {0.5f, 0.5f}, {0.5f, 0.5f}},   {"top", {0.5f, 1}, {0.5f, 1}},
      {"bottom", {0.5f, 0}, {0.5f, 0}},          {"left", {0, 0.5f}, {0, 0.5f}},
      {"right", {1, 0.5f}, {1, 0.5f}},           {"top-left", {0, 1}, {0, 1}},
      {"top-right", {1, 1}, {1, 1}},             {"bottom-left", {0, 0}, {0, 0}},
      {"bottom-right", {1, 0}, {1, 0}},          {"stretch", {0, 0}, {1, 1}},
      {"stretch-x", {0, 0.5f}, {1, 0.5f}},       {"stretch-y", {0.5f, 0}, {0.5f, 1}},
      {"top-stretch", {0, 1}, {1, 1}},           {"bottom-stretch", {0, 0}, {1, 0}},
      {"left-stretch", {0, 0}, {0, 1}},          {"right-stretch", {1, 0}, {1, 1}},
  };
  for (const auto& p : kPresets) {
    if (name == p.name) {
      mn = p.mn;
      mx = p.mx;
      return true;
    }
  }
  return false;
}

// A single number serves both axes: 2 reads as (2, 2). On failure `out` is left as it was.
bool ReadVec2(const json& v, Vec2& out) {
  if (v.is_number()) {
    out = {v.get<float>(), v.get<float>()};
    return true;
  }
  if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
  }
  return false;
}

}  // namespace

Templates::Templates(const Resources& resources) : resources_(resources) {}

bool Templates::Exists(std::string_view path) const {
  return resources_.Find("templates/" + std::string(path), {".json"}).has_value();
}

// The list holds each name once, in the order found. A template that cannot be loaded adds nothing
// and raises no error, so an empty list does not prove that the file was read.
std::vector<std::string> Templates::SpritesOf(std::string_view path) {
  std::vector<std::string> sprites;
  std::vector<std::string> visited{std::string(path)};
  if (auto loaded = Load(path)) CollectSprites(*loaded.value(), sprites, visited);
  return sprites;
}

// Searches any object or array, not just the places a node may have, so sprites in components,
// children and overrides are found without building anything.
void Templates::CollectSprites(const json& j, std::vector<std::string>& out, std::vector<std::string>& visited) {
  if (j.is_array()) {
    for (const json& item : j) CollectSprites(item, out, visited);
    return;
  }
  if (!j.is_object()) return;
  for (const auto& [key, value] : j.items()) {
    if (key == "sprite" && value.is_string()) {
      const std::string& name = value.get_ref<const std::string&>();
      if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    } else if (key == "template" && value.is_string()) {
      const std::string& inner = value.get_ref<const std::string&>();
      if (std::find(visited.begin(), visited.end(), inner) != visited.end()) continue;  // each file once
      // Marked before loading, so two files that include each other come to an end: A loads B, and
      // B finds A already in the list.
      visited.push_back(inner);
      if (auto loaded = Load(inner)) CollectSprites(*loaded.value(), out, visited);
    } else if (value.is_structured()) {
      CollectSprites(value, out, visited);
    }
  }
}

// A cached file is not read again, so later edits on disk go unseen. Failures are not cached: the
// next call looks again. Callers share the cache's parsed JSON through a pointer to const, without
// copying it.
Result<std::shared_ptr<const json>> Templates::Load(std::string_view path) {
  if (auto it = cache_.find(path); it != cache_.end()) return it->second;
  auto file = resources_.Find("templates/" + std::string(path), {".json"});
  if (!file) return Error{"template \"" + std::string(path) + "\" not found (looked for templates/" +
                          std::string(path) + ".json in every resource folder)"};
  std::ifstream in(*file);
  std::stringstream text;
  text << in.rdbuf();
  json parsed = json::parse(text.str(), nullptr, false);
  if (parsed.is_discarded()) {
    // Parse again with exceptions on, only to get the position of the fault for the message.
    try {
      json again = json::parse(text.str());
      (void)again;
    } catch (const json::exception& e) {  // a syntax error, or a number too large for a double (406)
      return Error{file->string() + ": malformed JSON: " + e.what()};
    }
    return Error{file->string() + ": malformed JSON"};
  }
  auto shared = std::make_shared<const json>(std::move(parsed));
  cache_.emplace(std::string(path), shared);
  return shared;
}

// The returned tree belongs to the caller. "$" stands for the file's root in error paths, as in
// "$.children[2].rect". Failure is tested again after ResolveReferences because resolving can fail
// too.
Result<std::unique_ptr<Node>> Templates::Build(std::string_view path) {
  auto loaded = Load(path);
  if (!loaded) return loaded.error();
  TemplateBuild build("templates/" + std::string(path) + ".json");
  std::unique_ptr<Node> root = BuildNode(*loaded.value(), build, "$", 0);
  if (!build.failed() && root) build.ResolveReferences(root.get());
  if (build.failed()) return build.error();
  return root;
}

// Takes the same steps as Build for JSON already in memory, which is not cached; `label` takes the
// file name's place. Templates named inside it still go through Load.
Result<std::unique_ptr<Node>> Templates::BuildFromJson(const json& value, std::string_view label) {
  TemplateBuild build{std::string(label)};
  std::unique_ptr<Node> root = BuildNode(value, build, "$", 0);
  if (!build.failed() && root) build.ResolveReferences(root.get());
  if (build.failed()) return build.error();
  return root;
}

// Builds before looking at the parent, so a failed build leaves the parent without a partial
// subtree. The tree passes to the parent; the caller gets a plain pointer and must not delete it.
Result<Node*> Templates::Instantiate(std::string_view path, Node* parent) {
  auto built = Build(path);
  if (!built) return built.error();
  if (!parent) return Error{"Instantiate(\"" + std::string(path) + "\"): no parent node given"};
  return parent->AddChild(std::move(built).value());
}

// Returns null only when `build` has failed, so callers can skip a null child and rely on the
// build's state. A wrong name, active or rect does not return at once; the check at the end
// discards the node.
std::unique_ptr<Node> Templates::BuildNode(const json& j, TemplateBuild& build, const std::string& path, int depth) {
  if (!j.is_object()) {
    build.Fail(path, "expected a node object");
    return nullptr;
  }
  if (j.contains("template")) return BuildNested(j, build, path, depth);
  // Unknown keys are errors, so a misspelt "chidren" is reported and not silently dropped.
  // "comment" is accepted and ignored, as JSON has no comments.
  static const std::set<std::string> kKeys = {"name", "active", "rect", "components", "children", "comment"};
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!kKeys.count(it.key())) {
      build.Fail(path, "unknown key \"" + it.key() + "\" (a node has name, active, rect, components, children)");
      return nullptr;
    }
  }
  auto node = std::make_unique<Node>("Node");
  if (j.contains("name")) {
    if (!j["name"].is_string()) build.Fail(path + ".name", "expected a string");
    else node->SetName(j["name"].get<std::string>());
  }
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) build.Fail(path + ".active", "expected true or false");
    else node->SetActive(j["active"].get<bool>());
  }
  if (j.contains("rect")) ApplyRect(j["rect"], *node, build, path + ".rect");
  if (j.contains("components")) AddComponents(j["components"], *node, build, path + ".components");
  if (j.contains("children")) {
    const json& children = j["children"];
    if (!children.is_array()) {
      build.Fail(path + ".children", "expected an array of nodes");
    } else {
      for (size_t i = 0; i < children.size() && !build.failed(); ++i) {
        // The depth is passed on unchanged: it counts templates inside templates, not levels of
        // nodes.
        auto child = BuildNode(children[i], build, path + ".children[" + std::to_string(i) + "]", depth);
        if (child) node->AddChild(std::move(child));
      }
    }
  }
  if (build.failed()) return nullptr;
  return node;
}

// Two builds are in play: errors inside the inner file go to `build` and are passed on as one
// message at the "template" key, while errors in the including JSON go to `outer` directly. The
// order is fixed: inner tree, its references, then name, active, rect, components, overrides and
// children.
std::unique_ptr<Node> Templates::BuildNested(const json& j, TemplateBuild& outer, const std::string& path, int depth) {
  static const std::set<std::string> kKeys = {"template", "name", "active", "rect", "components", "children",
                                              "overrides", "comment"};
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!kKeys.count(it.key())) {
      outer.Fail(path, "unknown key \"" + it.key() + "\" for a nested template");
      return nullptr;
    }
  }
  if (!j["template"].is_string()) {
    outer.Fail(path + ".template", "expected a template path such as \"Component/TopBar\"");
    return nullptr;
  }
  std::string inner = j["template"].get<std::string>();
  // The top file has depth 0. At depth 15 the sum is 16 and the include is allowed; at depth 16 it
  // is 17 and refused. Without the limit a file that includes itself would recurse until the stack
  // ran out.
  if (depth + 1 > kMaxNesting) {
    outer.Fail(path + ".template", "templates nested more than " + std::to_string(kMaxNesting) +
                                       " deep (does \"" + inner + "\" include itself?)");
    return nullptr;
  }
  auto loaded = Load(inner);
  if (!loaded) {
    outer.Fail(path + ".template", loaded.error().message);
    return nullptr;
  }
  // The nested file is its own build: its references resolve against its own root.
  TemplateBuild build("templates/" + inner + ".json");
  std::unique_ptr<Node> root = BuildNode(*loaded.value(), build, "$", depth + 1);
  if (!build.failed() && root) build.ResolveReferences(root.get());
  // Past this check root is not null, since BuildNode returns null only after recording a failure.
  if (build.failed()) {
    outer.Fail(path + ".template", build.error().message);
    return nullptr;
  }
  // What the including template says about the instance.
  if (j.contains("name")) {
    if (!j["name"].is_string()) outer.Fail(path + ".name", "expected a string");
    else root->SetName(j["name"].get<std::string>());
  }
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) outer.Fail(path + ".active", "expected true or false");
    else root->SetActive(j["active"].get<bool>());
  }
  if (j.contains("rect")) ApplyRect(j["rect"], *root, outer, path + ".rect");
  if (j.contains("components")) AddComponents(j["components"], *root, outer, path + ".components");
  // Runs before the children below are added, so an override cannot target them, but after the
  // components above, which a typed override can therefore reach.
  if (j.contains("overrides")) ApplyOverrides(j["overrides"], *root, outer, path + ".overrides");
  if (j.contains("children")) {
    const json& children = j["children"];
    if (!children.is_array()) {
      outer.Fail(path + ".children", "expected an array of nodes");
    } else {
      for (size_t i = 0; i < children.size() && !outer.failed(); ++i) {
        auto child = BuildNode(children[i], outer, path + ".children[" + std::to_string(i) + "]", depth);
        if (child) root->AddChild(std::move(child));
      }
    }
  }
  if (outer.failed()) return nullptr;
  return root;
}

// Changes only what the JSON names, so on a nested instance the inner file's other settings stay.
// Values apply in the order of this code, not of the JSON: the preset first, so that anchorMin or
// anchorMax can adjust it, and the offsets after size and pos.
void Templates::ApplyRect(const json& r, Node& node, TemplateBuild& build, const std::string& path) {
  if (!r.is_object()) return build.Fail(path, "expected a rect object");
  static const std::set<std::string> kKeys = {"anchor", "anchorMin", "anchorMax", "pivot", "pos", "size",
                                              "offsets", "scale", "rotation"};
  for (auto it = r.begin(); it != r.end(); ++it) {
    if (!kKeys.count(it.key()))
      return build.Fail(path, "unknown key \"" + it.key() +
                                  "\" (a rect has anchor, anchorMin, anchorMax, pivot, pos, size, offsets, scale, rotation)");
  }
  Vec2 v;
  if (r.contains("anchor")) {
    Vec2 mn, mx;
    if (!r["anchor"].is_string() || !AnchorPreset(r["anchor"].get<std::string>(), mn, mx))
      return build.Fail(path + ".anchor", "unknown anchor preset (center, top, bottom, left, right, top-left, "
                                          "top-right, bottom-left, bottom-right, stretch, stretch-x, stretch-y, "
                                          "top-stretch, bottom-stretch, left-stretch, right-stretch)");
    node.SetAnchors(mn, mx);
    // Stretched axes default to filling the parent exactly.
    Vec2 sd = node.sizeDelta();
    // With "stretch-x" the anchors differ in x (0 and 1) but not in y, so x becomes 0 and y stays;
    // a "size" key can still replace both.
    if (mn.x != mx.x) sd.x = 0;
    if (mn.y != mx.y) sd.y = 0;
    node.SetSizeDelta(sd);
  }
  auto vec = [&](const char* key, auto setter) {
    if (!r.contains(key)) return true;
    if (!ReadVec2(r[key], v)) {
      build.Fail(path + "." + key, "expected [x, y]");
      return false;
    }
    setter(v);
    return true;
  };
  if (!vec("anchorMin", [&](Vec2 x) { node.SetAnchorMin(x); })) return;
  if (!vec("anchorMax", [&](Vec2 x) { node.SetAnchorMax(x); })) return;
  if (!vec("pivot", [&](Vec2 x) { node.SetPivot(x); })) return;
  if (!vec("size", [&](Vec2 x) { node.SetSizeDelta(x); })) return;
  if (!vec("pos", [&](Vec2 x) { node.SetAnchoredPosition(x); })) return;
  if (!vec("scale", [&](Vec2 x) { node.SetLocalScale(x); })) return;
  if (r.contains("offsets")) {
    const json& o = r["offsets"];
    if (!o.is_array() || o.size() != 4)
      return build.Fail(path + ".offsets", "expected [left, bottom, right, top] margins from the anchors");
    for (auto& e : o)
      if (!e.is_number()) return build.Fail(path + ".offsets", "expected numbers");
    // The JSON gives inward margins, while the max offset counts outward from its anchor, so right
    // and top change sign: [10, 20, 30, 40] gives min (10, 20) and max (-30, -40).
    node.SetOffsetMin({o[0].get<float>(), o[1].get<float>()});
    node.SetOffsetMax({-o[2].get<float>(), -o[3].get<float>()});
  }
  if (r.contains("rotation")) {
    if (!r["rotation"].is_number()) return build.Fail(path + ".rotation", "expected degrees");
    node.SetLocalRotation(r["rotation"].get<float>());
  }
}

void Templates::AddComponents(const json& list, Node& node, TemplateBuild& build, const std::string& path) {
  if (!list.is_array()) return build.Fail(path, "expected an array of components");
  for (size_t i = 0; i < list.size() && !build.failed(); ++i) {
    std::string cpath = path + "[" + std::to_string(i) + "]";
    const json& c = list[i];
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      return build.Fail(cpath, "a component needs a \"type\" string");
    std::string type = c["type"].get<std::string>();
    auto component = ComponentRegistry::Instance().Create(type);
    if (!component) return build.Fail(cpath + ".type", "unknown component type \"" + type + "\"");
    FieldReader reader(c, build, cpath);
    component->Deserialize(reader);
    // Reports the first field left over, if there is one. It must follow Deserialize, which is
    // what reads the fields.
    for (auto& key : reader.UnusedKeys()) return build.Fail(cpath, "unknown field \"" + key + "\" for " + type);
    node.AddComponent(std::move(component));
  }
}

// Applies the entries in order, and each sees the result of those before it: a child added by the
// first can be the target of the second. The node-level keys work without a "type"; with one, the
// entry also sets fields on a component the node already has.
void Templates::ApplyOverrides(const json& list, Node& root, TemplateBuild& build, const std::string& path) {
  if (!list.is_array()) return build.Fail(path, "expected an array of overrides");
  for (size_t i = 0; i < list.size() && !build.failed(); ++i) {
    std::string opath = path + "[" + std::to_string(i) + "]";
    const json& o = list[i];
    if (!o.is_object()) return build.Fail(opath, "expected an object");
    std::string target = o.contains("path") && o["path"].is_string() ? o["path"].get<std::string>() : "";
    Node* node = root.Find(target);
    if (!node) return build.Fail(opath + ".path", "no node at \"" + target + "\" in the nested template");
    if (o.contains("active")) {
      if (!o["active"].is_boolean()) return build.Fail(opath + ".active", "expected true or false");
      node->SetActive(o["active"].get<bool>());
    }
    if (o.contains("rect")) ApplyRect(o["rect"], *node, build, opath + ".rect");
    if (o.contains("components")) AddComponents(o["components"], *node, build, opath + ".components");
    if (o.contains("children")) {
      // New children for a node inside the nested template (a dialog's body, say).
      const json& children = o["children"];
      if (!children.is_array()) return build.Fail(opath + ".children", "expected an array of nodes");
      for (size_t c = 0; c < children.size() && !build.failed(); ++c) {
        auto child = BuildNode(children[c], build, opath + ".children[" + std::to_string(c) + "]", 0);
        if (child) node->AddChild(std::move(child));
      }
    }
    if (!o.contains("type")) continue;
    if (!o["type"].is_string()) return build.Fail(opath + ".type", "expected a component type name");
    std::string type = o["type"].get<std::string>();
    // Built only to learn the class behind the name, then dropped. The match below is on the exact
    // class, so a component of a derived class is passed over.
    auto probe = ComponentRegistry::Instance().Create(type);
    if (!probe) return build.Fail(opath + ".type", "unknown component type \"" + type + "\"");
    // The first component on the node with the same dynamic type as the probe.
    Component* existing = nullptr;
    for (auto& c : node->components()) {
      if (typeid(*c) == typeid(*probe)) {
        existing = c.get();
        break;
      }
    }
    if (!existing) return build.Fail(opath, "the node \"" + target + "\" has no " + type + " to override");
    // The node-level keys handled above are taken out of a copy, or they would be reported as
    // unknown fields of the component. The source JSON is const and may be the cached one, so it
    // cannot be edited in place.
    json fields = o;
    fields.erase("path");
    fields.erase("active");
    fields.erase("rect");
    fields.erase("children");
    fields.erase("components");
    FieldReader reader(fields, build, opath);
    existing->Deserialize(reader);
    for (auto& key : reader.UnusedKeys()) return build.Fail(opath, "unknown field \"" + key + "\" for " + type);
  }
}

}  // namespace engine
