/*
 * Builds small level files in memory, hands them to ConfigManager::LoadLevels and checks what
 * GetLevelConfig finds afterwards. LevelFile writes the count first and appends one fixed-size
 * record per call, so a test can also produce a count that does not match, a repeated level or a
 * file cut short. These tests use a ConfigManager of their own; only the last one reads the shared
 * instance, which the fixture's first frame has filled from the packaged table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/CoreFixture.h"
#include "core/state/ConfigManager.h"
#include "core/state/LevelConfig.h"

using pellumo::ConfigManager;
using pellumo::LevelConfig;

namespace {

// Writes level files byte by byte, so each test shows the layout it relies on.
class LevelFile {
 public:
  // The count is written as given and never checked against the records that follow, which is what
  // the damaged files need.
  explicit LevelFile(int32_t count) { Int(count); }

  // A text field: `text` followed by zero bytes up to the field's 100 bytes.
  static std::string Padded(std::string text) {
    text.resize(LevelConfig::kTextBytes, '\0');
    return text;
  }
  // One record is three 4-byte numbers and three 100-byte texts, 312 bytes in all, in the order
  // written here. The next level is always `level + 1`. Returns the file itself so that calls can
  // be chained.
  LevelFile& Record(int32_t level, const std::string& title, const std::string& tips = Padded("tip"),
                    int32_t rewards = 10, const std::string& conclusion = Padded("done")) {
    Int(level);
    Int(level + 1);
    // A title that already fills the field goes in untouched; the others are padded with zero
    // bytes.
    Text(title.size() == LevelConfig::kTextBytes ? title : Padded(title));
    Text(tips);
    Int(rewards);
    Text(conclusion);
    return *this;
  }
  // Drops bytes from the end. `bytes` must not exceed what has been written, since the subtraction
  // is unsigned.
  LevelFile& Cut(size_t bytes) {
    bytes_.resize(bytes_.size() - bytes);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  // Lowest byte first: 258 becomes 02 01 00 00. Going through uint32_t gives negative numbers
  // their two's complement bytes, so -4 becomes FC FF FF FF.
  void Int(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(u >> shift));
  }
  void Text(const std::string& field) {
    ASSERT_EQ(field.size(), LevelConfig::kTextBytes);
    bytes_.insert(bytes_.end(), field.begin(), field.end());
  }
  std::vector<uint8_t> bytes_;
};

TEST(LevelTable, TextFieldsDropOnlyTheirTrailingZeroBytes) {
  const std::string full(LevelConfig::kTextBytes, 'x');
  // The length is given because a string built from the literal alone would end at the zero byte.
  const std::string inner = std::string("A\0B", 3);
  LevelFile file(4);
  file.Record(1, "Ab")
      .Record(2, full)
      .Record(3, inner)
      .Record(4, "Caf\xC3\xA9 \xF0\x9F\x8D\x8E", LevelFile::Padded("t"), 25, full);
  ConfigManager config;
  config.LoadLevels(file.bytes());
  ASSERT_EQ(config.levelCount(), 4u);
  EXPECT_EQ(config.GetLevelConfig(1)->title, "Ab");
  EXPECT_EQ(config.GetLevelConfig(2)->title, full) << "a field with no zero byte is decoded whole";
  EXPECT_EQ(config.GetLevelConfig(3)->title, inner) << "a zero byte inside the text stays";
  const LevelConfig* four = config.GetLevelConfig(4);
  EXPECT_EQ(four->title, "Caf\xC3\xA9 \xF0\x9F\x8D\x8E");
  EXPECT_EQ(four->nextLevel, 5);
  EXPECT_EQ(four->tips, "t");
  EXPECT_EQ(four->rewards, 25);
  EXPECT_EQ(four->conclusion, full);
}

TEST(LevelTable, AMissingLevelFallsBackToLevelOne) {
  LevelFile file(3);
  file.Record(0, "skipped").Record(1, "first").Record(7, "seventh");
  ConfigManager config;
  config.LoadLevels(file.bytes());
  EXPECT_EQ(config.levelCount(), 2u) << "level 0 is skipped";
  EXPECT_EQ(config.GetLevelConfig(7)->title, "seventh");
  for (int missing : {0, 2, 100, -1}) EXPECT_EQ(config.GetLevelConfig(missing)->title, "first") << missing;

  LevelFile withoutOne(1);
  withoutOne.Record(5, "fifth");
  // A second load replaces the first table: had its level 1 survived, looking up level 2 would
  // return it instead of null.
  config.LoadLevels(withoutOne.bytes());
  EXPECT_EQ(config.GetLevelConfig(2), nullptr) << "no level 1 to fall back to";
}

TEST(LevelTable, DamagedFilesKeepWhatWasReadBeforeTheDamage) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // A lookup that gives null adds nothing, so an empty list means that not even level 1 was
    // read.
    std::vector<std::string> titles;  // of levels 1, 2, 3 as found (fallback included)
  };
  // Cutting 50 bytes takes half of the third record's conclusion, so that record is dropped whole
  // and level 3 shows level 1's title. With a count of 9 and one record, reading stops where the
  // bytes end.
  const Case cases[] = {
      {"a record cut short", LevelFile(3).Record(1, "one").Record(2, "two").Record(3, "three").Cut(50).bytes(),
       {"one", "two", "one"}},
      {"a count larger than the records", LevelFile(9).Record(1, "one").bytes(), {"one", "one", "one"}},
      {"a repeated level keeps the first", LevelFile(3).Record(1, "one").Record(2, "two").Record(2, "again").bytes(),
       {"one", "two", "one"}},
      {"a negative count", LevelFile(-4).Record(1, "one").bytes(), {}},
      {"not even a count", {1, 0}, {}},
  };
  for (const Case& c : cases) {
    ConfigManager config;
    config.LoadLevels(c.bytes);
    std::vector<std::string> titles;
    for (int level = 1; level <= 3; ++level)
      if (const LevelConfig* r = config.GetLevelConfig(level)) titles.push_back(r->title);
    EXPECT_EQ(titles, c.titles) << c.what;
  }
}

class ConfigManagerSetupTest : public coretest::CoreFixture {};

TEST_F(ConfigManagerSetupTest, StartUpReadsThePackagedLevelTable) {
  // Main's first frame has run Setup on the game's own "Config/level".
  const ConfigManager& config = ConfigManager::Instance();
  ASSERT_GT(config.levelCount(), 0u);
  const LevelConfig* first = config.GetLevelConfig(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->level, 1);
  EXPECT_FALSE(first->title.empty());
  // The same pointer comes back, so the fallback hands out the stored level 1 record and not a
  // copy.
  EXPECT_EQ(config.GetLevelConfig(100000), first);
}

}  // namespace
