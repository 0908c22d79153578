/*
 * Encodes level records into the bytes of the game's level table; CompileFolder feeds Encode the
 * records it has read, or passes on the read error instead of encoding.
 */
#include "tools/levels/LevelTableCompiler.h"

namespace pellumo::tools {
namespace {

// Shifting the unsigned value puts the low byte first on any machine: 312 goes out as 38 01 00 00
// in hexadecimal.
void PutInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The text must not be longer than kTextBytes, because the unsigned subtraction for the padding
// would wrap round.
void PutText(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), LevelTableCompiler::kTextBytes - text.size(), 0);
}

}  // namespace

std::vector<uint8_t> LevelTableCompiler::Encode(const std::vector<LevelRecord>& records) {
  std::vector<uint8_t> out;
  out.reserve(4 + records.size() * kRecordBytes);
  PutInt32(out, static_cast<int32_t>(records.size()));
  for (const LevelRecord& r : records) {
    PutInt32(out, r.level);
    PutInt32(out, r.nextLevel);
    PutText(out, r.title);
    PutText(out, r.tips);
    PutInt32(out, r.rewards);
    PutText(out, r.conclusion);
  }
  return out;
}

Compiled<std::vector<uint8_t>> LevelTableCompiler::CompileFolder(const std::filesystem::path& folder) {
  Compiled<std::vector<uint8_t>> result;
  auto read = wire::LevelSource::ReadFolder(folder);
  if (!read.ok()) {
    result.error = read.error;
    return result;
  }
  result.value = Encode(read.value);
  return result;
}

}  // namespace pellumo::tools
