#pragma once
// One record of the teaser level table, "Config/level" (level.bytes). The file is an int32 record
// count followed by fixed-size records, little-endian, each the six fields back to back:
//   int32 level | int32 nextLevel | 100-byte title | 100-byte tips | int32 rewards | 100-byte conclusion
// (312 bytes). Text fields are UTF-8 padded with zero bytes. tools/levels writes the file from
// resources/levels/levels.json; BinayUtil reads it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace pellumo {

class BinayUtil;

struct LevelConfig {
  // Bytes of each fixed-size text field (title, tips, conclusion): a byte count, not characters.
  static constexpr std::size_t kTextBytes = 100;
  // Bytes of one whole record: three int32 fields and three text fields.
  static constexpr std::size_t kRecordBytes = 3 * 4 + 3 * kTextBytes;
  // Bytes before the first record (the int32 record count).
  static constexpr std::size_t kHeaderBytes = 4;

  int32_t level = 0;       // 1 to 100; records with level 0 are skipped by the loader
  int32_t nextLevel = 0;   // read with the record; the game does not use it
  std::string title;       // the question shown on the level
  std::string tips;        // the hint shown when a tip is bought
  int32_t rewards = 0;     // coins shown on the result dialog
  std::string conclusion;  // the explanation shown on the result dialog

  // Reads one record at the reader's position, in file order, and advances past it.
  static LevelConfig Read(BinayUtil& reader);
};

}  // namespace pellumo
