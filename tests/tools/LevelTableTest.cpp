// The level table compiler against the game's own reader: what the tool writes is what
// BinayUtil/LevelConfig read back, byte limits are bytes of UTF-8, and bad level files are refused
// with a message naming the file or level and the field.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/util/BinayUtil.h"
#include "core/state/LevelConfig.h"
#include "tests/support/TempDir.h"
#include "tools/levels/LevelTableCompiler.h"

using pellumo::BinayUtil;
using pellumo::LevelConfig;
using pellumo::tools::LevelRecord;
using pellumo::tools::LevelTableCompiler;

namespace {

// Reads as many records as the table's header announces, then checks both ends: Overrun would mean
// the table is shorter than announced, and bytes left over that it is longer. The checks are
// EXPECTs because a gtest ASSERT cannot be used in a function that returns a value.
std::vector<LevelConfig> ReadAll(const std::vector<uint8_t>& bytes) {
  BinayUtil reader(bytes);
  std::vector<LevelConfig> out;
  for (int i = 0; i < reader.RecordCount(); ++i) out.push_back(LevelConfig::Read(reader));
  EXPECT_FALSE(reader.Overrun());
  EXPECT_EQ(reader.Remaining(), 0u);
  return out;
}

std::string Repeat(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

}  // namespace

TEST(LevelTable, RoundTripsThroughTheGameReader) {
  // "€" is 3 bytes and "ü" 2: 33 euro signs make 99 bytes of title, one more would be 102.
  const std::string nearLimit = Repeat("€", 33);
  // With no zero to mark its end, the reader must stop at the field's width and not run on into
  // the next field.
  const std::string fullField = Repeat("0123456789", 10);  // exactly 100 bytes, no zero at all
  // The second conclusion also fills its field: "ünïcödé " is 12 bytes and 44 times "ü" adds 88,
  // making 100. The reward of -1 checks that the sign survives.
  const std::vector<LevelRecord> records = {
      {1, 2, "Ab", "", 10, "Über"},
      {2, 3, nearLimit, fullField, 15, "ünïcödé " + Repeat("ü", 44)},
      {100, 0, fullField, "tip", -1, fullField},
  };
  // Checks the test's own premise, that the compiler stored the literals as UTF-8.
  ASSERT_EQ(nearLimit.size(), 99u);
  ASSERT_EQ(LevelTableCompiler::Validate(records), "");
  const auto bytes = LevelTableCompiler::Encode(records);
  // Four bytes of record count come first, then the fixed-size records, with nothing between or
  // after them.
  ASSERT_EQ(bytes.size(), 4 + records.size() * LevelConfig::kRecordBytes);

  const auto read = ReadAll(bytes);
  ASSERT_EQ(read.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(read[i].level, records[i].level);
    EXPECT_EQ(read[i].nextLevel, records[i].nextLevel);
    EXPECT_EQ(read[i].title, records[i].title);
    EXPECT_EQ(read[i].tips, records[i].tips);
    EXPECT_EQ(read[i].rewards, records[i].rewards);
    EXPECT_EQ(read[i].conclusion, records[i].conclusion);
  }
}

// The offsets below count from the start of the table. The count takes bytes 0 to 3, level 4 to 7
// and nextLevel 8 to 11, so the title starts at 12, the tips at 112, the rewards at 212 and the
// conclusion at 216. That makes a record 4 + 4 + 100 + 100 + 4 + 100 = 312 bytes.
TEST(LevelTable, LaysOutRecordsLittleEndianWithZeroPadding) {
  // The four bytes of each large number differ, so a swapped byte order cannot pass unnoticed.
  const auto bytes = LevelTableCompiler::Encode({{0x01020304, 7, "Ab", "T", 0x0A0B0C0D, "C"}});
  ASSERT_EQ(bytes.size(), 4u + 312u);
  const std::vector<uint8_t> head = {1, 0, 0, 0, 4, 3, 2, 1, 7, 0, 0, 0, 'A', 'b', 0};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 15), head);
  EXPECT_EQ(bytes[12 + 100], 'T');                  // tips follow the 100-byte title
  EXPECT_EQ(bytes[12 + 200], 0x0D);                 // rewards after the tips, low byte first
  EXPECT_EQ(bytes[12 + 203], 0x0A);
  EXPECT_EQ(bytes[12 + 204], 'C');                  // conclusion last
  EXPECT_EQ(bytes.back(), 0);
}

TEST(LevelTable, ReaderDropsOnlyTrailingZeroBytes) {
  // A field "A\0b" keeps its inner zero: only the zeros after the last non-zero byte go.
  std::vector<uint8_t> bytes = {0, 0, 0, 0, 'A', 0, 'b', 0, 0};
  // The first four bytes are the record count, here 0, so reading starts at the five-byte field
  // after them.
  BinayUtil reader(bytes);
  // The length 3 is given because a string built from the bare literal would end at the inner
  // zero.
  EXPECT_EQ(reader.ReadUTFBytes(5), std::string("A\0b", 3));
  // The position moves by the field's full width, 4 + 5 = 9, although only three bytes of text
  // come back.
  EXPECT_EQ(reader.Position(), 9u);
  // A read past the end gives 0, which could also be a real value; only Overrun tells the two
  // apart.
  EXPECT_EQ(reader.ReadUnsignedInt(), 0);
  EXPECT_TRUE(reader.Overrun());
}

// Validate checks records already in memory, so its messages name a level or a record's position,
// not a file. Positions count from 1: the duplicates at indexes 0 and 2 are "records 1 and 3", and
// they are found though another level lies between them. Each expected word is looked for on its
// own, so the wording around it may change.
TEST(LevelTable, RefusesWhatTheFileCannotHold) {
  struct Case {
    const char* what;
    std::vector<LevelRecord> records;
    std::vector<std::string> mustMention;
  };
  const std::string tooLong = Repeat("é", 51);  // 51 characters but 102 bytes
  const std::vector<Case> cases = {
      {"title over 100 bytes", {{1, 2, tooLong, "", 0, ""}}, {"level 1", "title", "102 bytes"}},
      {"tips of 101 ASCII bytes", {{4, 5, "", Repeat("x", 101), 0, ""}}, {"level 4", "tips", "101"}},
      {"conclusion over the limit", {{9, 0, "", "", 0, Repeat("€", 34)}}, {"level 9", "conclusion"}},
      {"duplicate level",
       {{1, 2, "a", "", 0, ""}, {2, 3, "b", "", 0, ""}, {1, 2, "c", "", 0, ""}},
       {"level 1", "twice", "records 1 and 3"}},
      {"zero byte inside a text", {{3, 4, std::string("a\0b", 3), "", 0, ""}}, {"level 3", "title"}},
      {"level 0", {{0, 1, "a", "", 0, ""}}, {"record 1", "level"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = LevelTableCompiler::Validate(c.records);
    ASSERT_FALSE(error.empty());
    for (const std::string& word : c.mustMention) EXPECT_NE(error.find(word), std::string::npos) << error;
  }
}

// First a good folder, then bad ones. The extra key "note" and the README are passed over, whereas
// the cases further down show a misspelt key and a misnamed .json file being refused.
TEST(LevelTable, ParsesOneFilePerLevelAndRefusesMalformedOnes) {
  const std::string good =
      R"({"level": 5, "nextLevel": 6, "title": "T", "tips": "P", "rewards": 10, "conclusion": "C",
          "note": "designer remark, not compiled"})";
  {
    testsupport::TempDir dir;
    // Level 5 is written before level 2. Each stream is a temporary that closes at the end of its
    // statement, so the files are complete when the folder is compiled.
    std::ofstream(dir / "level_5.json") << good;
    std::ofstream(dir / "level_2.json")
        << R"({"level": 2, "nextLevel": 3, "title": "A", "tips": "", "rewards": 1, "conclusion": ""})";
    std::ofstream(dir / "README.md") << "not a level";
    const auto compiled = LevelTableCompiler::CompileFolder(dir.Path());
    ASSERT_TRUE(compiled.ok()) << compiled.error;
    const auto read = ReadAll(compiled.value);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].level, 2) << "records go in level order, whatever the files' order";
    EXPECT_EQ(read[1].level, 5);
    EXPECT_EQ(read[1].conclusion, "C");
  }

  struct Case {
    const char* file;
    const char* json;
    const char* mustMention;
  };
  // 1e999 follows JSON's grammar but overflows a double, and is expected to be reported as invalid
  // JSON. The last case is well-formed but its euro signs, 3 bytes each, go over the 100-byte
  // limit, so the byte check must also run when compiling a folder.
  const Case cases[] = {
      {"level_1.json", R"([{"level": 1}])", "one level object"},
      {"level_2.json", R"({"level": 2, "nextLevel": 3, "title": "T", "tips": "P", "rewards": 1})", "conclusion"},
      {"level_2.json", R"({"level": 2, "nextLevel": 3, "title": 5, "tips": "P", "rewards": 1, "conclusion": ""})",
       "title"},
      {"level_2.json", R"({"level": 2, "nextLevel": 3, "title": "", "tips": "", "rewards": "ten", "conclusion": ""})",
       "rewards"},
      {"level_2.json", R"({"level": 2, "nextLevel": 3, "titel": "", "tips": "", "rewards": 1, "conclusion": ""})",
       "titel"},
      {"level_8.json", "{", "level_8.json: not valid JSON"},
      {"level_8.json", R"({"level": 8, "nextLevel": 9, "title": "", "tips": "", "rewards": 1e999, "conclusion": ""})",
       "level_8.json: not valid JSON"},
      {"level_9.json", R"({"level": 8, "nextLevel": 9, "title": "", "tips": "", "rewards": 1, "conclusion": ""})",
       "holds level 8, not level 9"},
      {"leve_7.json", R"({"level": 7, "nextLevel": 8, "title": "", "tips": "", "rewards": 1, "conclusion": ""})",
       "leve_7.json"},
      {"level_3.json", R"({"level": 3, "nextLevel": 4, "title": "", "tips": "", "rewards": 1, "conclusion": "€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€"})",
       "level 3: conclusion"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.json);
    testsupport::TempDir dir;
    // A good level always lies beside the bad file, so one bad file must fail the whole folder.
    // The case named level_1.json overwrites it.
    std::ofstream(dir / "level_1.json")
        << R"({"level": 1, "nextLevel": 2, "title": "fine", "tips": "", "rewards": 1, "conclusion": ""})";
    std::ofstream(dir / c.file) << c.json;
    const auto result = LevelTableCompiler::CompileFolder(dir.Path());
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find(c.mustMention), std::string::npos) << result.error;
  }
}

// Holds the shipped levels to more than the compiler asks: empty tips and a reward of -1 pass
// Validate above, but not here.
TEST(LevelTable, TheShippedTableHasOneRecordPerLevelWithTexts) {
  const auto compiled = LevelTableCompiler::CompileFolder(std::string(PELLUMO_SOURCE_DIR) + "/resources/levels");
  ASSERT_TRUE(compiled.ok()) << compiled.error;
  const auto read = ReadAll(compiled.value);
  ASSERT_EQ(read.size(), 100u);
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    // With 100 records, this leaves no room for a gap or a repeat: the levels are exactly 1 to 100
    // in order.
    EXPECT_EQ(read[i].level, static_cast<int>(i + 1));
    EXPECT_FALSE(read[i].title.empty());
    EXPECT_FALSE(read[i].tips.empty());
    EXPECT_FALSE(read[i].conclusion.empty());
    EXPECT_GT(read[i].rewards, 0);
  }
}
