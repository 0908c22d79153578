/*
 * Loads the level table into a map keyed by level and answers lookups from it. Setup fetches the
 * packaged bytes and passes a copy to LoadLevels, which decodes record after record through
 * BinayUtil until the header's count is reached or the data runs out. Until a load has succeeded,
 * lookups return null.
 */
#include "core/state/ConfigManager.h"

#include "core/util/AssetPathUtil.h"
#include "core/util/BinayUtil.h"
#include "core/boot/Debug.h"
#include "core/util/ResourceManager.h"
#include "core/boot/SingletonInstance.h"

namespace pellumo {

ConfigManager& ConfigManager::Instance() { return SingletonInstance<ConfigManager>::Instance(); }

void ConfigManager::Setup() {
  const std::string path = AssetPathUtil::GetConfig("level");
  auto asset = ResourceManager::Instance().GetResource<TextAsset>(path);
  if (!asset) {
    Debug::LogError("local table missing>>>>>>" + path);
    levels_.clear();
    return;
  }
  LoadLevels(std::vector<uint8_t>(asset->bytes.begin(), asset->bytes.end()));
}

void ConfigManager::LoadLevels(const std::vector<uint8_t>& bytes) {
  levels_.clear();
  BinayUtil reader(bytes);
  const int32_t count = reader.RecordCount();
  for (int32_t i = 0; i < count; ++i) {
    LevelConfig record = LevelConfig::Read(reader);
    // Tested before the record is stored, because a read past the end yields zeros and shortened
    // text that would look like a real level.
    if (reader.Overrun()) {
      Debug::LogError("level table truncated>>>>>>record " + std::to_string(i) + " of " + std::to_string(count));
      return;
    }
    const int32_t level = record.level;
    if (level == 0) continue;
    if (!levels_.emplace(level, std::move(record)).second) {
      Debug::LogError("level table repeats a level>>>>>>record " + std::to_string(i));
    }
  }
}

// The pointer leads into levels_, so the next Setup or LoadLevels invalidates it.
const LevelConfig* ConfigManager::GetLevelConfig(int level) const {
  if (auto it = levels_.find(level); it != levels_.end()) return &it->second;
  if (auto first = levels_.find(1); first != levels_.end()) return &first->second;
  return nullptr;
}

}  // namespace pellumo
