/*
 * Checks the CommonUtil helpers that give their answer at once. The first half needs no engine and
 * runs tables of input and expected output through the clock, date, duration, enum and random
 * functions; the second half works on nodes in the fixture's scene. The default wall clock and the
 * default random source are shared by the whole process, so the clock tests go through a guard
 * that resets it and the random test starts from a fixed seed.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <set>
#include <string>

#include "tests/support/CoreFixture.h"
#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "core/state/PlatformServices.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/services/RandomSource.h"
#include "engine/services/UrlOpener.h"
#include "engine/services/WallClock.h"
#include "protocol/wire/CmdEnum.h"

using pellumo::CommonUtil;

namespace {

using DateTime = CommonUtil::DateTime;
using std::chrono::microseconds;
using std::chrono::seconds;
using std::chrono::system_clock;

// Holds the default wall clock at a chosen instant and offset for the length of a test. The
// destructor resets it even when an assertion leaves the test early, so later tests do not inherit
// a pinned time.
class WallClockGuard {
 public:
  ~WallClockGuard() { engine::WallClock::Default().Reset(); }
  void Set(int64_t utcMicros, int64_t offsetSeconds) {
    // Starts from the default state, so nothing of the previous case's instant or offset carries
    // over.
    engine::WallClock::Default().Reset();
    engine::WallClock::Default().Pin(system_clock::time_point(microseconds(utcMicros)));
    engine::WallClock::Default().SetUtcOffset(seconds(offsetSeconds));
  }
};

TEST(GameClock, CountsLocalWallClockSecondsRoundingHalvesToEven) {
  struct Case {
    int64_t utcMicros;
    int64_t offset;
    int64_t expected;
  };
  // The rows one microsecond either side of the half tell rounding from truncation: .499999 stays
  // at the second, .500001 goes up to the next. The offset is added to the result in whole
  // seconds, so UTC+8 adds 28'800.
  const Case cases[] = {
      {1'700'000'000'000'000, 0, 1'700'000'000},
      {1'700'000'000'499'999, 0, 1'700'000'000},
      {1'700'000'000'500'000, 0, 1'700'000'000},  // half, even below
      {1'700'000'001'500'000, 0, 1'700'000'002},  // half, even above
      {1'700'000'000'500'001, 0, 1'700'000'001},
      {1'700'000'000'000'000, 28'800, 1'700'028'800},   // UTC+8
      {1'700'000'000'000'000, -18'000, 1'699'982'000},  // UTC-5
      {-1'500'000, 0, -2},                              // before 1970: -1.5 goes to even -2
  };
  WallClockGuard clock;
  for (const Case& c : cases) {
    clock.Set(c.utcMicros, c.offset);
    EXPECT_EQ(CommonUtil::GetTimeStamp(), c.expected) << c.utcMicros << " µs at offset " << c.offset;
  }
}

TEST(GameClock, DatesAreEightHoursAfterTheEpochPlusTheStamp) {
  struct Case {
    int64_t t;
    DateTime expected;
  };
  // The stamp is moved on by 28'800 seconds and then split. 16 * 3600 - 1 is 57'599, which becomes
  // 86'399, the last second of 1 January. -8 * 3600 - 1 becomes -1, which has to fall in the day
  // before the epoch, so the split into days must round down and not toward zero.
  const Case cases[] = {
      {0, {1970, 1, 1, 8, 0, 0}},
      {16 * 3600 - 1, {1970, 1, 1, 23, 59, 59}},
      {16 * 3600, {1970, 1, 2, 0, 0, 0}},
      {-8 * 3600 - 1, {1969, 12, 31, 23, 59, 59}},
      {1'709'164'800 - 8 * 3600, {2024, 2, 29, 0, 0, 0}},  // a leap day
      {1'709'251'200 - 8 * 3600 - 1, {2024, 2, 29, 23, 59, 59}},
  };
  for (const Case& c : cases) EXPECT_EQ(CommonUtil::GetDateTime(c.t), c.expected) << c.t;
  EXPECT_EQ(CommonUtil::GetYMDTime(0), "1970.01.01");
  // 1'709'164'800 is midnight UTC on 29 February 2024; taking eight hours off cancels the shift,
  // so the date comes out at exactly 00:00:00.
  EXPECT_EQ(CommonUtil::GetYMDTime(1'709'164'800 - 8 * 3600), "2024.02.29");
}

TEST(TimeTexts, WriteDurationsWithTwoDigitsAndClampNegatives) {
  // 3'725 seconds. GetMSTime drops the whole hour and shows 02:05, where GetHMSTime shows
  // 01:02:05.
  constexpr int64_t kHourTwoMinutesFive = 3600 + 2 * 60 + 5;
  constexpr int64_t kDayHourMinuteSecond = 86400 + 3600 + 60 + 1;
  struct Case {
    // All three formatters have this signature, so one table can hold their rows.
    std::string (*format)(int64_t);
    int64_t t;
    const char* expected;
  };
  // Hours are not wrapped at 24 in GetHMSTime: 360'000 seconds read 100:00:00. GetDollarWinCD adds
  // a day part only beyond one full day, so 86'400 still reads 24:00:00 and 86'401 reads
  // 1:00:00:01. Its day number is not padded.
  const Case cases[] = {
      {CommonUtil::GetMSTime, kHourTwoMinutesFive, "02:05"},
      {CommonUtil::GetMSTime, 59, "00:59"},
      {CommonUtil::GetMSTime, -1, "00:00"},
      {CommonUtil::GetHMSTime, kHourTwoMinutesFive, "01:02:05"},
      {CommonUtil::GetHMSTime, -5, "00:00:00"},
      {CommonUtil::GetHMSTime, 100 * 3600, "100:00:00"},
      {CommonUtil::GetDollarWinCD, kDayHourMinuteSecond, "Drawing in: 1:01:01:01"},
      {CommonUtil::GetDollarWinCD, 59, "Drawing in: 00:00:59"},
      {CommonUtil::GetDollarWinCD, 86400, "Drawing in: 24:00:00"},
      {CommonUtil::GetDollarWinCD, 86401, "Drawing in: 1:00:00:01"},
      {CommonUtil::GetDollarWinCD, 3 * 86400 + 5, "Drawing in: 3:00:00:05"},
      {CommonUtil::GetDollarWinCD, -3, "Drawing in: 00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.format(c.t), c.expected) << c.t;
}

}  // namespace

// A table-described enumeration, as the analytics and advertising vocabularies declare theirs.
namespace sample {
// The jump to 7 keeps values and table positions apart, so a lookup that used the value as an
// index would not find Plain.
enum class Placement { Hub = 0, QuizEnd = 1, Plain = 7 };
// The unnamed parameter only selects the overload by enum type; its value is not used. Being
// constexpr, the table can also be searched in a static_assert.
constexpr auto EnumTexts(Placement) {
  return std::array{PELLUMO_ENUM_TEXT(Placement, Hub, "hub_card"), PELLUMO_ENUM_TEXT(Placement, QuizEnd, "quiz_end"),
                    PELLUMO_ENUM_NAME(Placement, Plain)};
}
}  // namespace sample

namespace {

TEST(ToDescription, UsesTheDisplayTextThenTheNameThenTheNumber) {
  using sample::Placement;
  EXPECT_EQ(CommonUtil::ToDescription(Placement::Hub), "hub_card");
  EXPECT_EQ(CommonUtil::ToDescription(Placement::Plain), "Plain") << "a member without a text is sent by its name";
  // No table entry has the value 42, so neither text nor name exists and the number is written
  // out.
  EXPECT_EQ(CommonUtil::ToDescription(static_cast<Placement>(42)), "42");
  // The wire enumerations carry their texts as functions.
  EXPECT_EQ(CommonUtil::ToDescription(pellumo::wire::CmdEnum::GAME_START), "/game/reduce/energy");
}

TEST(ToDescription, TablesAnswerTheReverseQuestions) {
  using sample::Placement;
  EXPECT_EQ(pellumo::EnumFromName<Placement>("QuizEnd"), Placement::QuizEnd);
  EXPECT_EQ(pellumo::EnumFromText<Placement>("quiz_end"), Placement::QuizEnd);
  // Plain has no text of its own, so its name stands in for one here as it does in ToDescription,
  // and the two directions agree.
  EXPECT_EQ(pellumo::EnumFromText<Placement>("Plain"), Placement::Plain);
  EXPECT_FALSE(pellumo::EnumFromText<Placement>("QuizEnd").has_value()) << "a member with a text is known by it";
  EXPECT_FALSE(pellumo::EnumFromName<Placement>("Nope").has_value());
  // Evaluated while compiling: an entry that was not found would break the build, not just fail
  // the test.
  static_assert(pellumo::FindEnumText(Placement::QuizEnd)->displayText == "quiz_end");
}

TEST(RandomNumbers, StayInTheirRangesAndReachBothEnds) {
  // A fixed seed makes the draws the same on each run. With four values and 400 draws, missing one
  // of them is practically impossible for a fair source.
  engine::RandomSource::Default().Seed(7);
  std::set<int> exclusive, inclusive;
  for (int i = 0; i < 400; ++i) {
    exclusive.insert(CommonUtil::GetRandomNum(3, 6, false));
    inclusive.insert(CommonUtil::GetRandomNum(3, 6, true));
    const float f = CommonUtil::GetRandomNum(0.5f, 1.5f);
    ASSERT_GE(f, 0.5f);
    ASSERT_LE(f, 1.5f);
  }
  // Comparing whole sets checks two things at once: nothing outside the range was drawn, and both
  // ends were reached. The last argument decides whether the maximum, 6, belongs to the range.
  EXPECT_EQ(exclusive, (std::set<int>{3, 4, 5}));
  EXPECT_EQ(inclusive, (std::set<int>{3, 4, 5, 6}));
  EXPECT_EQ(CommonUtil::GetRandomNum(4, 4, false), 4) << "an empty range gives its minimum";
}

class CommonUtilSceneTest : public coretest::CoreFixture {
 protected:
  // The row itself carries no image, only its direct children do, and their index follows the
  // order of creation.
  engine::Node* MakeRow(int children) {
    engine::Node* row = pellumo::Main::Instance()->UILayer()->CreateChild("row");
    for (int i = 0; i < children; ++i) row->CreateChild("child" + std::to_string(i))->AddComponent<engine::Image>();
    return row;
  }
};

TEST_F(CommonUtilSceneTest, SetGrayGreysTheWholeSubtreeAndDisablesANonImageComponent) {
  engine::Node* button = MakeRow(2);
  auto* label = button->child(1)->CreateChild("label")->AddComponent<engine::Text>();
  button->child(0)->SetActive(false);

  // The second argument is the gray state, the third the enabled flag. Starting from the label
  // reaches only what is at or below it, so the image on its parent stays as it was.
  CommonUtil::SetGray(label, true, false);
  EXPECT_FALSE(label->enabled()) << "a component that is not an image takes the enabled flag";
  EXPECT_TRUE(label->gray());
  EXPECT_FALSE(button->child(1)->GetComponent<engine::Image>()->gray()) << "only the component's own subtree";

  label->SetEnabled(true);
  // Given a node instead of a component, the call covers everything active under it; child 0 was
  // hidden above and is passed over.
  CommonUtil::SetGray(button, true, false);
  EXPECT_TRUE(button->child(1)->GetComponent<engine::Image>()->gray());
  EXPECT_TRUE(label->gray());
  EXPECT_FALSE(button->child(0)->GetComponent<engine::Image>()->gray()) << "hidden graphics are left alone";

  auto* image = button->child(1)->GetComponent<engine::Image>();
  // Starts at an image this time: the label below it loses its gray too, while the false for the
  // enabled flag has no effect on the image.
  CommonUtil::SetGray(image, false, false);
  EXPECT_TRUE(image->enabled()) << "an image keeps its enabled flag";
  EXPECT_FALSE(image->gray());
  EXPECT_FALSE(label->gray());
}

TEST_F(CommonUtilSceneTest, EllipsisCutsWhatDoesNotFitInTheRectangle) {
  engine::Node* node = pellumo::Main::Instance()->UILayer()->CreateChild("name");
  node->SetSize({120, 40});
  auto* text = node->AddComponent<engine::Text>();
  text->SetWrap(false);
  const std::string longName = "Bartholomew Featherstonehaugh";
  // Measured at run time, so the test does not depend on the widths of a particular font.
  const size_t fitting = text->CountFittingCharacters(longName);
  // Three characters are given up for the ellipsis, and `fitting - 3` below is unsigned, so it
  // must not go under zero.
  ASSERT_GT(fitting, 3u);
  ASSERT_LT(fitting, engine::Utf8Length(longName));
  CommonUtil::SetTextWithEllipsis(text, longName);
  // If 20 characters fit, the first 17 and the ellipsis remain. Cutting by bytes matches cutting
  // by characters here because the name is plain ASCII.
  EXPECT_EQ(text->text(), longName.substr(0, fitting - 3) + "\u2026");
  CommonUtil::SetTextWithEllipsis(text, "Bo");
  EXPECT_EQ(text->text(), "Bo");
}

TEST_F(CommonUtilSceneTest, RemoveAllChildrenHidesOrDestroys) {
  engine::Node* row = MakeRow(3);
  CommonUtil::RemoveAllChildren(row, false);
  // Hidden children still belong to the row and are counted.
  ASSERT_EQ(row->childCount(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(row->child(i)->activeSelf());
  CommonUtil::RemoveAllChildren(row, true);
  // Gives the destruction a frame to take effect before the children are counted.
  RunFrames(1);
  EXPECT_EQ(row->childCount(), 0u);
}

TEST_F(CommonUtilSceneTest, OpenURLPassesOnlyWebAndMailAddresses) {
  CommonUtil::OpenURL("https://example.org/terms");
  CommonUtil::OpenURL("file:///etc/passwd");
  CommonUtil::OpenURL("mailto:help@example.org");
  const auto& urls = engine_->System<engine::UrlOpener>();
  const auto& opened = urls.Opened();
  // The record holds the accepted addresses in the order of the calls; the file address between
  // them leaves no trace.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/terms", "mailto:help@example.org"}));
  EXPECT_EQ(urls.GetMode(), engine::UrlOpener::Mode::Record)
      << "a headless run never launches a browser";
}

TEST_F(CommonUtilSceneTest, PicturesLoadFromTheirFoldersAndAMissingOneIsNull) {
  auto icon = CommonUtil::LoadImage(pellumo::Constant::DEFAULT_PLAYER_ICON);
  ASSERT_NE(icon, nullptr);
  // A sprite's name is its folder and picture name, which is how the checks below tell the
  // Texture, Topic and Teaser folders apart.
  EXPECT_EQ(icon->name, "Texture/defaultPlayerIcon");
  EXPECT_EQ(CommonUtil::LoadSprite(pellumo::Constant::DEFAULT_PLAYER_ICON), icon) << "one cached sprite";
  EXPECT_EQ(CommonUtil::LoadTextue(pellumo::Constant::DEFAULT_PLAYER_ICON), icon->texture);
  ASSERT_NE(CommonUtil::LoadTopicImage("emoji_abacus"), nullptr);
  EXPECT_EQ(CommonUtil::LoadTopicImage("emoji_abacus")->name, "Topic/emoji_abacus");
  ASSERT_NE(CommonUtil::LoadTeaserImage("apple"), nullptr);
  EXPECT_EQ(CommonUtil::LoadTeaserImage("apple")->name, "Teaser/apple");
  // The same name was found in the Teaser folder just above; LoadImage looks under Texture and
  // gives null rather than searching elsewhere.
  EXPECT_EQ(CommonUtil::LoadImage("apple"), nullptr) << "teaser pictures are not textures";
  EXPECT_EQ(CommonUtil::LoadImage("no_such_picture"), nullptr);
}

}  // namespace
