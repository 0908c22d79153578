#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/state/LevelConfig.h"

namespace pellumo {

// The local configuration tables, read from the packaged binary files at start-up. Today that
// is the teaser level table "Config/level".
class ConfigManager {
 public:
  static ConfigManager& Instance();

  // Loads and parses every local table. A missing or truncated file is logged; the records read
  // before the damage are kept.
  void Setup();

  // Replaces the level table with the records of a level file's bytes: records with level 0 are
  // skipped, and of two records with the same level the first is kept (the second is logged).
  void LoadLevels(const std::vector<uint8_t>& bytes);

  // The record of `level`, or level 1's when `level` is not in the table; null only when the
  // table has neither.
  const LevelConfig* GetLevelConfig(int level) const;
  std::size_t levelCount() const { return levels_.size(); }

 private:
  std::map<int32_t, LevelConfig> levels_;
};

}  // namespace pellumo
