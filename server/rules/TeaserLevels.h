// What each teaser level pays, read from the level table the client ships (the folder of
// level_<N>.json files, wire::LevelSource), so the coins the result dialog announces are the
// coins paid. A table that cannot be read leaves the teaser unpaid (its commands answer 9007)
// and is reported when the server starts.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace pellumo::server {

class TeaserLevels {
 public:
  // Reads the folder; on failure the result is empty and `error` says why.
  static TeaserLevels Load(const std::string& folder, std::string* error = nullptr);

  // Coins of `level`, or nothing for a level the table does not have.
  std::optional<int> Reward(int level) const;
  std::size_t size() const { return rewards_.size(); }

 private:
  std::map<int, int> rewards_;
};

}  // namespace pellumo::server
