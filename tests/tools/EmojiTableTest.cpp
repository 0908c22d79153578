// The emoji list format shared with the question bank: rows parse into code points, and every
// malformed row is refused with its file and line.

#include <gtest/gtest.h>

#include "tools/emoji/EmojiTable.h"

using pellumo::tools::EmojiTable;

TEST(EmojiTable, ParsesRowsSkippingCommentsAndBlankLines) {
  // The first data row ends in "\r\n" and its expected text has no "\r", so the parser must accept
  // Windows line ends.
  const auto table = EmojiTable::Parse(
      "# pictures\n\nflag_fr\t1F1EB 1F1F7\tthe French flag\r\nemoji_heart\t2764 FE0F\ta heart\n",
      "list.tsv");
  ASSERT_TRUE(table.ok()) << table.error;
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0].name, "flag_fr");
  EXPECT_EQ(table.rows[0].codepoints, (std::u32string{0x1F1EB, 0x1F1F7}));
  EXPECT_EQ(table.rows[0].what, "the French flag");
  EXPECT_EQ(table.rows[1].codepoints, (std::u32string{0x2764, 0xFE0F}));
  EXPECT_EQ(table.rows[1].line, 4);
}

TEST(EmojiTable, RefusesMalformedRowsNamingTheLine) {
  struct Case {
    const char* text;
    const char* mustMention;
  };
  // Each text breaks one rule. The double and the trailing space show that code points are parted
  // by exactly one space, and 110000 is one past the last Unicode code point, 10FFFF.
  const Case cases[] = {
      {"ok\t1F600\tfine\nbad 1F600 no tabs\n", "list.tsv:2"},
      {"Upper\t1F600\tx\n", "lower-case"},
      {"lower\t1f600\tx\n", "uppercase hexadecimal"},
      {"gap\t1F600  1F601\tx\n", "codepoints"},
      {"trailing\t1F600 \tx\n", "codepoints"},
      {"toobig\t110000\tx\n", "codepoints"},
      {"twice\t1F600\tx\ntwice\t1F601\ty\n", "listed twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto table = EmojiTable::Parse(c.text, "list.tsv");
    EXPECT_FALSE(table.ok());
    EXPECT_NE(table.error.find(c.mustMention), std::string::npos) << table.error;
  }
}
