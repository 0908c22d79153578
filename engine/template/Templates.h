#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Result.h"
#include "engine/scene/Node.h"
#include "engine/scene/TemplateBuild.h"

namespace engine {

class Resources;

// Builds node trees from the JSON templates under the resources' "templates/" folders
// (the format is described in resources/templates/README.md). Parsed files are cached.
class Templates {
 public:
  explicit Templates(const Resources& resources);

  // Builds the template at `path` (for example "UI/AlertPanel", without ".json") as a detached
  // tree. Errors name the file and the JSON path of the fault.
  Result<std::unique_ptr<Node>> Build(std::string_view path);
  // Builds it and adds it as the last child of `parent`, where its components awake.
  Result<Node*> Instantiate(std::string_view path, Node* parent);
  // Builds a tree from JSON already in memory; `label` names it in errors.
  Result<std::unique_ptr<Node>> BuildFromJson(const nlohmann::json& json, std::string_view label);
  bool Exists(std::string_view path) const;
  // The pictures the template at `path` names ("sprite" fields, its nested templates' and its
  // overrides' included), each once; empty for a missing template.
  // What a screen will show, for decoding ahead of it.
  std::vector<std::string> SpritesOf(std::string_view path);
  void ClearCache() { cache_.clear(); }

 private:
  Result<std::shared_ptr<const nlohmann::json>> Load(std::string_view path);
  void CollectSprites(const nlohmann::json& j, std::vector<std::string>& out, std::vector<std::string>& visited);
  std::unique_ptr<Node> BuildNode(const nlohmann::json& json, TemplateBuild& build, const std::string& jsonPath,
                                  int depth);
  std::unique_ptr<Node> BuildNested(const nlohmann::json& entry, TemplateBuild& outer, const std::string& jsonPath,
                                    int depth);
  void ApplyRect(const nlohmann::json& rect, Node& node, TemplateBuild& build, const std::string& jsonPath);
  void AddComponents(const nlohmann::json& list, Node& node, TemplateBuild& build, const std::string& jsonPath);
  void ApplyOverrides(const nlohmann::json& list, Node& root, TemplateBuild& build, const std::string& jsonPath);

  const Resources& resources_;
  std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> cache_;
};

}  // namespace engine
