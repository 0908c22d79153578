#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pellumo {

// An append-only file of JSON lines, one object per line: where the desktop host writes the
// analytics events and the attribution, anti-fraud and ad calls it stands in for. The file is
// created owner-only (it holds the player's id); a line is written whole or not at all as far
// as one write() can. Lines are also kept in memory for the run, so tests and the tour can read
// what was reported.
class HostEventLog {
 public:
  explicit HostEventLog(std::filesystem::path file);

  const std::filesystem::path& File() const { return file_; }

  // Appends `event` as one line; false when the file could not be written (the line is still
  // kept in memory).
  bool Append(const nlohmann::ordered_json& event);
  const std::vector<nlohmann::ordered_json>& Lines() const { return lines_; }

 private:
  std::filesystem::path file_;
  std::vector<nlohmann::ordered_json> lines_;
};

}  // namespace pellumo
