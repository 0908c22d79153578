// The shipped template of a teaser level, split the way TeaserLevelFixture::Level builds a level:
// its root's components and its children, so a test plays the very level the player gets.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace teasertest {

struct LevelTemplate {
  std::vector<nlohmann::json> children;
  std::vector<nlohmann::json> components;

  static LevelTemplate Load(int level) {
    const std::string path =
        std::string(PELLUMO_SOURCE_DIR) + "/resources/templates/Teaser/TeaserLevel_" + std::to_string(level) + ".json";
    std::ifstream in(path);
    const nlohmann::json tree = nlohmann::json::parse(in, nullptr, false);
    LevelTemplate t;
    if (tree.is_discarded()) return t;
    for (const auto& c : tree.value("children", nlohmann::json::array())) t.children.push_back(c);
    for (const auto& c : tree.value("components", nlohmann::json::array())) t.components.push_back(c);
    return t;
  }
};

}  // namespace teasertest
