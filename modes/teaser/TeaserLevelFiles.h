#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Result.h"

namespace pellumo {

// Where a level's own files are, as the game, the tour and the level harness find them:
//   Teaser/TeaserLevel_<N>            its template (resources/templates/Teaser/TeaserLevel_<N>.json)
//   Teaser/TeaserLevel_<N>.play       its recorded plays, beside the template: an object with a
//                                     "solution" (steps to a right judgement) and a "wrong" try
//                                     (steps to a wrong mark or the level's reset), in the form
//                                     of engine/testing/RecordedSteps
//   levels/level_<N>.json             its level table record (wire::LevelSource)
// Levels are found by what exists: no list to edit.
class TeaserLevelFiles {
 public:
  static std::string TemplatePath(int level);
  static bool Exists(int level);
  // The levels 1 to TeaserController::kLastLevel whose template is packaged, in order.
  static std::vector<int> Existing();
  // The level's recorded plays; an error names a missing or malformed file.
  static engine::Result<nlohmann::json> Plays(int level);
};

}  // namespace pellumo
