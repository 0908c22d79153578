/*
 * Locates the template and recorded plays that belong to a level number. The other lookups build
 * on TemplatePath, so the naming of levels stays in one place. Plays reads from disk again on each
 * call and reports problems as an error result, not an exception.
 */
#include "modes/teaser/TeaserLevelFiles.h"

#include <fstream>

#include "core/util/AssetPathUtil.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Engine.h"
#include "engine/template/Templates.h"
#include "modes/teaser/TeaserController.h"

namespace pellumo {

std::string TeaserLevelFiles::TemplatePath(int level) { return AssetPathUtil::GetTeaser(level); }

bool TeaserLevelFiles::Exists(int level) { return engine::Engine::Get().templates().Exists(TemplatePath(level)); }

std::vector<int> TeaserLevelFiles::Existing() {
  std::vector<int> levels;
  // Gaps are allowed: if templates exist for 1, 2 and 4, the result is those three numbers in
  // ascending order.
  for (int level = 1; level <= TeaserController::kLastLevel; ++level)
    if (Exists(level)) levels.push_back(level);
  return levels;
}

engine::Result<nlohmann::json> TeaserLevelFiles::Plays(int level) {
  const std::string path = "templates/" + TemplatePath(level) + ".play";
  const auto file = engine::Engine::Get().resources().Find(path, {".json"});
  if (!file) return engine::Error{path + ".json is missing: record the level's solution and a wrong try"};
  std::ifstream in(*file);
  // The last argument turns off parse exceptions; bad input gives a discarded value, tested below.
  const auto plays = nlohmann::json::parse(in, nullptr, false);
  if (plays.is_discarded() || !plays.is_object()) return engine::Error{file->string() + " is not a JSON object"};
  for (const char* key : {"solution", "wrong"}) {
    if (!plays.contains(key)) return engine::Error{file->string() + " has no \"" + key + "\" steps"};
  }
  for (const auto& [key, value] : plays.items()) {
    // Rejecting unknown keys makes a misspelt name fail loudly. The steps themselves are not
    // checked here.
    if (key != "solution" && key != "wrong" && key != "note")
      return engine::Error{file->string() + ": unknown key \"" + key + "\" (solution, wrong, note)"};
  }
  return plays;
}

}  // namespace pellumo
