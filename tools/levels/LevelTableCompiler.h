#pragma once
// Compiles the readable teaser level table (resources/levels/levels.json) into the binary file the
// game loads as "Config/level" (level.bytes). The binary layout: an int32 record count, then one
// record per level (int32 level, int32 nextLevel, 100-byte title, 100-byte tips, int32 rewards,
// 100-byte conclusion: 312 bytes), all little-endian, texts UTF-8 padded with zero bytes. The
// game's reader takes the fields one after another with nothing between them, so a record is
// exactly the sum of its fields.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellumo::tools {

struct LevelRecord {
  int32_t level = 0;
  int32_t nextLevel = 0;
  std::string title;
  std::string tips;
  int32_t rewards = 0;
  std::string conclusion;
};

// The outcome of a step: either a value or a message naming the record and field at fault.
template <typename T>
struct Compiled {
  T value{};
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

class LevelTableCompiler {
 public:
  // Bytes of each text field. A longer text is refused, never cut (cutting could split a UTF-8
  // character and would silently lose words).
  static constexpr std::size_t kTextBytes = 100;
  static constexpr std::size_t kRecordBytes = 3 * 4 + 3 * kTextBytes;

  // Parses the JSON source: an array of objects with the keys "level", "nextLevel", "title",
  // "tips", "rewards", "conclusion" and an optional "note" (a designer's remark, not compiled).
  // Unknown keys, missing keys and wrong types are refused.
  static Compiled<std::vector<LevelRecord>> Parse(std::string_view json);

  // Checks what the binary format cannot hold: texts over kTextBytes bytes, zero bytes inside a
  // text (the reader would cut the text there), levels below 1 and duplicate levels.
  static std::string Validate(const std::vector<LevelRecord>& records);

  // Encodes validated records in the order given.
  static std::vector<uint8_t> Encode(const std::vector<LevelRecord>& records);

  // Parse, Validate and Encode in one go.
  static Compiled<std::vector<uint8_t>> Compile(std::string_view json);
};

}  // namespace pellumo::tools
