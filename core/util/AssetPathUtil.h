#pragma once

#include <string>

namespace pellumo {

// Where the packaged resources live, by kind. Template paths are relative to the templates
// folder; the others to the resource folders.
class AssetPathUtil {
 public:
  static std::string GetConfig(const std::string& name) { return "Config/" + name; }
  static std::string GetSound(const std::string& name) { return "Sound/" + name; }
  static std::string GetUI(const std::string& name) { return "UI/" + name; }
  static std::string GetParticle(const std::string& name) { return "Particle/" + name; }
  static std::string GetTeaser(int level) { return "Teaser/TeaserLevel_" + std::to_string(level); }
  static std::string GetComponent(const std::string& name) { return "Component/" + name; }
  static std::string GetListItem(const std::string& name) { return "ListItems/" + name; }
};

}  // namespace pellumo
