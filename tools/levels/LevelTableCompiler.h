#pragma once
// Compiles the readable teaser level table (one file per level in resources/levels, read by
// wire::LevelSource) into the binary file the game loads as "Config/level" (level.bytes). The
// binary layout: an int32 record count, then one record per level (int32 level, int32
// nextLevel, 100-byte title, 100-byte tips, int32 rewards, 100-byte conclusion: 312 bytes), all
// little-endian, texts UTF-8 padded with zero bytes. The game's reader takes the fields one after
// another with nothing between them, so a record is exactly the sum of its fields.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "protocol/wire/LevelSource.h"

namespace pellumo::tools {

using LevelRecord = wire::LevelRecord;
template <typename T>
using Compiled = wire::LevelResult<T>;

class LevelTableCompiler {
 public:
  static constexpr std::size_t kTextBytes = wire::LevelSource::kTextBytes;
  static constexpr std::size_t kRecordBytes = 3 * 4 + 3 * kTextBytes;

  // Checks what the binary format cannot hold (wire::LevelSource::Validate).
  static std::string Validate(const std::vector<LevelRecord>& records) { return wire::LevelSource::Validate(records); }

  // Encodes validated records in the order given.
  static std::vector<uint8_t> Encode(const std::vector<LevelRecord>& records);

  // Reads, validates and encodes the level folder in one go.
  static Compiled<std::vector<uint8_t>> CompileFolder(const std::filesystem::path& folder);
};

}  // namespace pellumo::tools
