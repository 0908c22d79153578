#pragma once

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Math.h"
#include "engine/scene/Node.h"

namespace engine {

class TemplateBuild;

// Typed access to one component's fields in a template, for Component::Deserialize.
// Every Read leaves `out` unchanged when the key is absent (so members keep their defaults) and
// records an error naming the file and JSON path when the value has the wrong type. Keys that no
// Read or Has asked for are reported as unknown fields, which catches typos in templates.
class FieldReader {
 public:
  FieldReader(const nlohmann::json& fields, TemplateBuild& build, std::string jsonPath);

  bool Has(std::string_view key);
  void Read(std::string_view key, bool& out);
  void Read(std::string_view key, int& out);
  void Read(std::string_view key, float& out);
  void Read(std::string_view key, std::string& out);
  void Read(std::string_view key, Vec2& out);         // [x, y]
  void Read(std::string_view key, Colorf& out);       // "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] in 0..1
  void Read(std::string_view key, std::vector<std::string>& out);
  void Read(std::string_view key, std::vector<float>& out);
  void Read(std::string_view key, std::vector<int>& out);

  // Reads a string naming one of the members of `table`.
  template <typename E>
  void ReadEnum(std::string_view key, E& out, std::initializer_list<std::pair<const char*, E>> table) {
    std::string name;
    if (!Has(key)) return;
    Read(key, name);
    for (auto& [text, value] : table) {
      if (name == text) {
        out = value;
        return;
      }
    }
    std::string allowed;
    for (auto& entry : table) allowed += std::string(allowed.empty() ? "" : ", ") + entry.first;
    Fail(key, "unknown value \"" + name + "\" (expected one of: " + allowed + ")");
  }

  // A reference to another node of the same template, by path from the template's root
  // ("" or "." is the root). Resolved once the whole template is built; a path that leads
  // nowhere is an error.
  void ReadRef(std::string_view key, Node*& out);
  // A reference to a component of type T on the node at that path.
  template <typename T>
  void ReadRef(std::string_view key, T*& out) {
    ReadRefWith(key, [&out](Node* n) {
      out = n->GetComponent<T>();
      return out != nullptr;
    });
  }
  // A list of node references.
  void ReadRefs(std::string_view key, std::vector<Node*>& out);

  // The raw JSON of a key (null when absent), for fields with a shape of their own.
  const nlohmann::json* Raw(std::string_view key);

  // Records an error for `key` of this component.
  void Fail(std::string_view key, const std::string& message);
  // The keys present but never asked for.
  std::vector<std::string> UnusedKeys() const;
  const std::string& jsonPath() const { return path_; }

 private:
  const nlohmann::json* Lookup(std::string_view key);
  void ReadRefWith(std::string_view key, std::function<bool(Node*)> assign);

  const nlohmann::json& fields_;
  TemplateBuild& build_;
  std::string path_;
  std::set<std::string, std::less<>> used_;
};

}  // namespace engine
