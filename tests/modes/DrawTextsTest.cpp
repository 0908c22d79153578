// The draw screens' texts from a ticket's numbers: countdowns, chances and tags.
#include <gtest/gtest.h>

#include <string>

#include "modes/draw/DrawTexts.h"

namespace pellumo {
namespace {

// The change to days is strict: 86400 seconds still read 24:00:00, and one second more reads
// 1:00:00:01. Hours, minutes and seconds keep two digits, the day count is not padded, and a
// negative countdown is held at zero. For 200000, two days take 172800 and leave 27200, which is 7
// h 33 min 20 s.
TEST(DrawTexts, CountdownsShowHoursUpToADayAndDaysAboveIt) {
  const std::pair<int, const char*> cases[] = {
      {86400, "Drawing in: 24:00:00"}, {90061, "Drawing in: 1:01:01:01"}, {-5, "Drawing in: 00:00:00"},
      {0, "Drawing in: 00:00:00"},     {59, "Drawing in: 00:00:59"},      {3661, "Drawing in: 01:01:01"},
      {86401, "Drawing in: 1:00:00:01"}, {200000, "Drawing in: 2:07:33:20"},
  };
  for (const auto& [cd, text] : cases) EXPECT_EQ(DrawTexts::Countdown(cd), text) << cd;
}

TEST(DrawTexts, ChancesAreTenthsOfAPercentWithTheirWord) {
  struct Case {
    int probably;
    const char* chance;
    const char* level;
  };
  // Both sides of each change of level are covered: 99 and 100, then 299 and 300. A whole percent
  // drops its decimal, so 100 gives 10% while 125 gives 12.5%.
  const Case cases[] = {
      {0, "0%", "(No)"},       {1, "0.1%", "(Low)"},   {99, "9.9%", "(Low)"},   {100, "10%", "(Mid)"},
      {125, "12.5%", "(Mid)"}, {299, "29.9%", "(Mid)"}, {300, "30%", "(High)"}, {1000, "100%", "(High)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DrawTexts::Chance(c.probably), c.chance) << c.probably;
    EXPECT_EQ(DrawTexts::ChanceLevel(c.probably), c.level) << c.probably;
  }
  EXPECT_EQ(DrawTexts::Win("$", 10), "Win $10");
  EXPECT_EQ(DrawTexts::Get("$", 10), "Get $10");
}

TEST(DrawTexts, TagsByIconTypeAndUnknownTypesKeepTheTag) {
  struct Case {
    int type;
    bool shown;
    std::string text;
    std::string picture;
    bool hot;
  };
  // Type 0 is known but shows no tag, which is not the same as an unknown type. Only type 2 is
  // hot.
  const Case cases[] = {
      {0, false, "", "", false},
      {1, true, "Fast", "Texture/dollarwin_tip_red", false},
      {2, true, "Hot", "Texture/dollarwin_tip_bule", true},
      {3, true, "Pop", "Texture/dollarwin_tip_red", false},
      {4, true, "New", "Texture/dollarwin_tip_bule", false},
      {5, true, "High", "Texture/dollarwin_tip_red", false},
      {6, true, "Top", "Texture/dollarwin_tip_bule", false},
  };
  for (const auto& c : cases) {
    const DrawTexts::Tag tag = DrawTexts::TagOf(c.type);
    EXPECT_TRUE(tag.known) << c.type;
    EXPECT_EQ(tag.shown, c.shown) << c.type;
    EXPECT_EQ(tag.text, c.text) << c.type;
    EXPECT_EQ(tag.picture, c.picture) << c.type;
    EXPECT_EQ(tag.hot, c.hot) << c.type;
  }
  // The nearest values outside the range 0 to 6; only the known flag is checked for them.
  EXPECT_FALSE(DrawTexts::TagOf(7).known);
  EXPECT_FALSE(DrawTexts::TagOf(-1).known);
}

}  // namespace
}  // namespace pellumo
