/*
 * Reads typed values out of one component's JSON object and reports mismatches to the
 * TemplateBuild. The lookups go through one function that also records the key, and UnusedKeys
 * later compares those records with the object. It is therefore meaningful only after the
 * component has done its reading. Plain values are written at once, while node references are
 * handed to the build with a callback that fills them in later.
 */
#include "engine/scene/FieldReader.h"

#include "engine/scene/TemplateBuild.h"

namespace engine {

namespace {
const char* TypeName(const nlohmann::json& v) { return v.type_name(); }
}  // namespace

FieldReader::FieldReader(const nlohmann::json& fields, TemplateBuild& build, std::string jsonPath)
    : fields_(fields), build_(build), path_(std::move(jsonPath)) {}

const nlohmann::json* FieldReader::Lookup(std::string_view key) {
  // Recorded before the search, so asking for an absent key counts too, and a key whose value has
  // the wrong type is not also reported as unknown.
  used_.insert(std::string(key));
  if (!fields_.is_object()) return nullptr;
  auto it = fields_.find(key);
  return it == fields_.end() ? nullptr : &*it;
}

bool FieldReader::Has(std::string_view key) { return Lookup(key) != nullptr; }

const nlohmann::json* FieldReader::Raw(std::string_view key) { return Lookup(key); }

void FieldReader::Fail(std::string_view key, const std::string& message) {
  // With path "a.b" and key "size" the error is placed at "a.b.size".
  build_.Fail(path_ + "." + std::string(key), message);
}

void FieldReader::Read(std::string_view key, bool& out) {
  const auto* v = Lookup(key);
  if (!v) return;
  if (!v->is_boolean()) return Fail(key, std::string("expected true or false, found ") + TypeName(*v));
  out = v->get<bool>();
}

void FieldReader::Read(std::string_view key, int& out) {
  const auto* v = Lookup(key);
  if (!v) return;
  // Tests how the number is stored, not its value: 3 passes, but 3.0 is parsed as floating point
  // and rejected.
  if (!v->is_number_integer()) return Fail(key, std::string("expected an integer, found ") + TypeName(*v));
  out = v->get<int>();
}

void FieldReader::Read(std::string_view key, float& out) {
  const auto* v = Lookup(key);
  if (!v) return;
  // Accepts integers as well, so 2 and 2.0 both work for a float field.
  if (!v->is_number()) return Fail(key, std::string("expected a number, found ") + TypeName(*v));
  out = v->get<float>();
}

void FieldReader::Read(std::string_view key, std::string& out) {
  const auto* v = Lookup(key);
  if (!v) return;
  if (!v->is_string()) return Fail(key, std::string("expected a string, found ") + TypeName(*v));
  out = v->get<std::string>();
}

void FieldReader::Read(std::string_view key, Vec2& out) {
  const auto* v = Lookup(key);
  if (!v) return;
  // The array and size tests come first because the element tests index into the value.
  if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
    return Fail(key, "expected [x, y]");
  out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
}

void FieldReader::Read(std::string_view key, Colorf& out) {
  const auto* v = Lookup(key);
  if (!v) return;
  if (v->is_string()) {
    if (!ParseHexColor(v->get<std::string>().c_str(), out))
      Fail(key, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + v->get<std::string>() + "\"");
    return;
  }
  if (v->is_array() && (v->size() == 3 || v->size() == 4)) {
    // Alpha starts at 1, so the three-element [1, 0, 0] becomes opaque red (1, 0, 0, 1).
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v->size(); ++i) {
      if (!(*v)[i].is_number()) return Fail(key, "expected colour components as numbers 0..1");
      c[i] = (*v)[i].get<float>();
    }
    out = {c[0], c[1], c[2], c[3]};
    return;
  }
  Fail(key, "expected a colour \"#RRGGBB\" or [r, g, b, a]");
}

void FieldReader::Read(std::string_view key, std::vector<std::string>& out) {
  const auto* v = Lookup(key);
  if (!v) return;
  if (!v->is_array()) return Fail(key, "expected an array of strings");
  // Collected in a local list and moved out only at the end, so a bad element halfway leaves the
  // caller's list untouched.
  std::vector<std::string> items;
  for (auto& e : *v) {
    if (!e.is_string()) return Fail(key, "expected an array of strings");
    items.push_back(e.get<std::string>());
  }
  out = std::move(items);
}

void FieldReader::Read(std::string_view key, std::vector<float>& out) {
  const auto* v = Lookup(key);
  if (!v) return;
  if (!v->is_array()) return Fail(key, "expected an array of numbers");
  std::vector<float> items;
  for (auto& e : *v) {
    if (!e.is_number()) return Fail(key, "expected an array of numbers");
    items.push_back(e.get<float>());
  }
  out = std::move(items);
}

void FieldReader::Read(std::string_view key, std::vector<int>& out) {
  const auto* v = Lookup(key);
  if (!v) return;
  if (!v->is_array()) return Fail(key, "expected an array of integers");
  std::vector<int> items;
  for (auto& e : *v) {
    if (!e.is_number_integer()) return Fail(key, "expected an array of integers");
    items.push_back(e.get<int>());
  }
  out = std::move(items);
}

void FieldReader::ReadRefWith(std::string_view key, std::function<bool(Node*)> assign) {
  const auto* v = Lookup(key);
  if (!v) return;
  // An explicit null means no reference: it is not an error, and the target keeps its current
  // value.
  if (v->is_null()) return;
  if (!v->is_string()) return Fail(key, "expected a node path such as \"Body/Title\"");
  // The target node may not be built yet, so only the path, the error location and the callback
  // are passed on. A callback returning false signals that the node did not fit, as when it lacks
  // the wanted component.
  build_.AddReference(v->get<std::string>(), path_ + "." + std::string(key), std::move(assign));
}

void FieldReader::ReadRef(std::string_view key, Node*& out) {
  // Captures the caller's variable by reference, so the variable must stay alive and in place
  // until the build resolves its references.
  ReadRefWith(key, [&out](Node* n) {
    out = n;
    return true;
  });
}

void FieldReader::ReadRefs(std::string_view key, std::vector<Node*>& out) {
  const auto* v = Lookup(key);
  if (!v) return;
  if (!v->is_array()) return Fail(key, "expected an array of node paths");
  // Sized up front because the callbacks write by index. The caller must not shrink the list
  // before they have run; until then its slots are null.
  out.assign(v->size(), nullptr);
  for (size_t i = 0; i < v->size(); ++i) {
    if (!(*v)[i].is_string()) return Fail(key, "expected an array of node paths");
    build_.AddReference((*v)[i].get<std::string>(), path_ + "." + std::string(key) + "[" + std::to_string(i) + "]",
                        [&out, i](Node* n) {
                          out[i] = n;
                          return true;
                        });
  }
}

std::vector<std::string> FieldReader::UnusedKeys() const {
  std::vector<std::string> unused;
  if (!fields_.is_object()) return unused;
  for (auto it = fields_.begin(); it != fields_.end(); ++it)
    if (it.key() != "type" && !used_.count(it.key())) unused.push_back(it.key());
  return unused;
}

}  // namespace engine
