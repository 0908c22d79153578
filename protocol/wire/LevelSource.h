// The teaser level table as written: one JSON file per level, resources/levels/level_<N>.json,
// holding that level's record. The build compiles the folder into the client's binary table
// (tools/levels), and the game server reads the same folder for what each level pays, so the
// rewards the result dialog shows and those the server pays come from one source.
//
// A file holds one object with the keys "level", "nextLevel", "title", "tips", "rewards",
// "conclusion" and an optional "note" (a remark for template designers, not compiled). Unknown
// keys, missing keys and wrong types are refused; so are texts longer than the binary field
// (kTextBytes bytes of UTF-8), zero bytes inside a text, levels below 1, two files of one level,
// and a file whose name does not match its level. Every message names the file or level and
// the field at fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pellumo::wire {

struct LevelRecord {
  std::int32_t level = 0;
  std::int32_t nextLevel = 0;
  std::string title;
  std::string tips;
  std::int32_t rewards = 0;
  std::string conclusion;
  bool operator==(const LevelRecord&) const = default;
};

// A step's outcome: the value, or a message naming the record and field at fault.
template <typename T>
struct LevelResult {
  T value{};
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

class LevelSource {
 public:
  // Bytes of each text field of the binary table. A longer text is refused, never cut (cutting
  // could split a UTF-8 character and would silently lose words).
  static constexpr std::size_t kTextBytes = 100;

  // One record from a file's JSON text; `label` (the file name) names it in messages.
  static LevelResult<LevelRecord> ParseRecord(std::string_view json, const std::string& label);

  // What the binary table cannot hold: texts over kTextBytes bytes, zero bytes inside a text,
  // levels below 1 and a level given twice.
  static std::string Validate(const std::vector<LevelRecord>& records);

  // Every level_<N>.json of `folder`, parsed and validated, in level order. Any other .json
  // file in the folder is refused (a misnamed level would otherwise be left out).
  static LevelResult<std::vector<LevelRecord>> ReadFolder(const std::filesystem::path& folder);

  // The file name of level `level`'s record ("level_7.json").
  static std::string FileName(int level) { return "level_" + std::to_string(level) + ".json"; }
};

}  // namespace pellumo::wire
