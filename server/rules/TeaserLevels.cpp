#include "server/rules/TeaserLevels.h"

#include <algorithm>

#include "protocol/wire/LevelSource.h"

namespace pellumo::server {

TeaserLevels TeaserLevels::Load(const std::string& folder, std::string* error) {
  TeaserLevels levels;
  const auto read = wire::LevelSource::ReadFolder(folder);
  if (!read.ok()) {
    if (error) *error = read.error;
    return levels;
  }
  // A negative reward in the table would take coins away; a level pays at least nothing.
  for (const auto& record : read.value) levels.rewards_[record.level] = std::max(0, record.rewards);
  return levels;
}

std::optional<int> TeaserLevels::Reward(int level) const {
  const auto it = rewards_.find(level);
  if (it == rewards_.end()) return std::nullopt;
  return it->second;
}

}  // namespace pellumo::server
