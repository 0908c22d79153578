// The analytics report forms: the exact texts the host's "reportEvent" receives, and the
// vocabulary's numbering and texts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/RecordingHost.h"
#include "core/util/CommonUtil.h"
#include "core/boot/GamesManager.h"
#include "engine/base/Log.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/boot/SingletonInstance.h"

using namespace pellumo;

namespace {

// A fresh recording host serves each test. Singletons are reset both before and after, so neither
// the installed host nor switches such as IsOpenLog carry over from one test to the next.
class AnalyticsReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSingletons();
    // The host goes in after the reset, since the reset could otherwise drop it again. The test
    // keeps its own shared pointer to read the recorded calls.
    host_ = std::make_shared<testsupport::RecordingHost>();
    NativeCallUtil::Instance().SetHost(host_);
  }
  void TearDown() override { ResetSingletons(); }
  NativeCallUtil& util() { return NativeCallUtil::Instance(); }
  std::shared_ptr<testsupport::RecordingHost> host_;
};

TEST_F(AnalyticsReportTest, WorkedExamples) {
  util().ReportEvent(Category::PellumoPage, EventName::ga_pv, ReportEventType::pv);
  // The way is written as the member's text, not its number: right reads "1" in the report.
  util().ReportEvent(Category::QuizGame, EventName::ga_gamepage_answer, ReportEventType::task, WayType::right);
  // The ad form takes a bool and writes it as way=1 or way=0. It is also the one form here that
  // causes a second host call, sendAttribution, after the report.
  util().ReportEvent(Category::AdModule, EventName::ga_ad, ReportEventType::ad, AttrType::request,
                     AdName::PellumoGame_Revive, true, "desktop");
  EXPECT_EQ(host_->calls, (std::vector<std::string>{
                              "reportEvent(PellumoPage, ga_pv, type=pv)",
                              "reportEvent(QuizGame, ga_gamepage_answer, type=task&way=1)",
                              "reportEvent(AdModule, ga_ad, type=ad&attr=request&id=PellumoGame_Revive&way=1&platform=desktop)",
                              "sendAttribution(ga_ad)",
                          }));
}

// Which parameters a report gets depends on the overload that the argument types select, so each
// row calls one form and lists every host call it must cause, in order.
TEST_F(AnalyticsReportTest, EachFormBuildsItsParameterString) {
  struct Case {
    std::function<void()> report;
    std::vector<std::string> calls;
  };
  // A WayType or a text becomes "way=", a plain number becomes "value=", and a WayType followed by
  // a number adds "id=". The Teaser_gift row shows that an ad's reported id can differ from its
  // member name.
  const Case cases[] = {
      {[&] { util().ReportEvent(Category::app_pellumo, EventName::ga_appstart, ReportEventType::general); },
       {"reportEvent(app_pellumo, ga_appstart, type=general)"}},
      {[&] { util().ReportEvent(Category::RewardResult, EventName::ga_result_adsreward, ReportEventType::tab,
                                WayType::quiz, 3); },
       {"reportEvent(RewardResult, ga_result_adsreward, type=tab&way=quiz&id=3)"}},
      {[&] { util().ReportEvent(Category::QuizGame, EventName::ga_pkgame_quickbuy, ReportEventType::tab,
                                WayType::lanternWatchAd); },
       {"reportEvent(QuizGame, ga_pkgame_quickbuy, type=tab&way=4)"}},
      {[&] { util().ReportEvent(Category::Signpage, EventName::ga_result_adsreward, ReportEventType::tab, "2"); },
       {"reportEvent(Signpage, ga_result_adsreward, type=tab&way=2)"}},
      {[&] { util().ReportEvent(Category::ShopPage, EventName::ga_shoppage_gold, ReportEventType::tab,
                                std::string_view("coin_pack_3")); },
       {"reportEvent(ShopPage, ga_shoppage_gold, type=tab&way=coin_pack_3)"}},
      {[&] {
         int topicIndex = 0;  // a literal 0 would also be a null text
         // The int variable selects the number form, and a zero is still written out as value=0
         // instead of being left out.
         util().ReportEvent(Category::QuizGame, EventName::ga_gamepage_question, ReportEventType::tab, topicIndex);
       },
       {"reportEvent(QuizGame, ga_gamepage_question, type=tab&value=0)"}},
      {[&] { util().ReportEvent(Category::AppLaunch, EventName::ga_load_time, ReportEventType::value, 2345.6789f); },
       {"reportEvent(AppLaunch, ga_load_time, type=value&value=2345.679)"}},
      {[&] { util().ReportEvent(Category::AdModule, EventName::ga_ad, ReportEventType::ad, AttrType::close,
                                AdName::Teaser_gift, false, "desktop"); },
       {"reportEvent(AdModule, ga_ad, type=ad&attr=close&id=PellumoGame_funnyquizgiftreward&way=0&platform=desktop)",
        "sendAttribution(ga_ad)"}},
  };
  for (const Case& c : cases) {
    // The host keeps appending to the same list, so without this each row would also see the calls
    // of the rows before it.
    host_->calls.clear();
    c.report();
    EXPECT_EQ(host_->calls, c.calls);
  }
}

TEST_F(AnalyticsReportTest, OnlyTheFirstFormLogsItsReport) {
  std::vector<std::string> lines;
  // The sink writes into the local vector, and the previous sink is kept so that it can be put
  // back.
  auto previous = engine::Log::SetSink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
  GamesManager::Instance().IsOpenLog = true;
  util().ReportEvent(Category::PellumoPage, EventName::ga_pv, ReportEventType::pv);
  // These two go through the WayType and the number forms, which must reach the host without
  // leaving a "ReportEvent" line.
  util().ReportEvent(Category::QuizGame, EventName::ga_gamepage_answer, ReportEventType::task, WayType::wrong);
  util().ReportEvent(Category::AppLaunch, EventName::ga_load_time, ReportEventType::value, 12.5);
  // The old sink returns before any assertion, because a failing ASSERT leaves the test at once
  // and the lambda would then refer to a vector that is gone.
  engine::Log::SetSink(previous);
  std::vector<std::string> reports;
  // Other code may log through the same sink, so only lines that name ReportEvent are counted.
  for (const auto& line : lines)
    if (line.find("ReportEvent") != std::string::npos) reports.push_back(line);
  // This has to be an ASSERT, since the next check reads reports[0].
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("ReportEvent category>>>>>>PellumoPage eventName:ga_pv param:type=pv"), std::string::npos)
      << reports[0];
}

TEST_F(AnalyticsReportTest, TheAdFormSendsAttributionOnlyForGaAd) {
  // Same form as a real ad report but with the event ga_pv: the parameters are built alike, and
  // only the attribution call falls away.
  util().ReportEvent(Category::AdModule, EventName::ga_pv, ReportEventType::ad, AttrType::fill,
                     AdName::PellumoGame_FreeCoins, false, "desktop");
  EXPECT_EQ(host_->calls, std::vector<std::string>{
                              "reportEvent(AdModule, ga_pv, type=ad&attr=fill&id=PellumoGame_FreeCoins&way=0&platform=desktop)"});
}

TEST(ReportValueText, WholeNumbersAsTheyAreOthersWithSevenSignificantDigits) {
  // Whole numbers keep all their digits, as 12345678901 shows. Fractions are rounded to seven
  // digits, so 1234.56789f gives 1234.568, and 2.0 loses its empty decimals. 12345678.0f has eight
  // digits before the point, which is more than seven, so it turns to exponent form.
  const std::pair<ReportValue, const char*> rows[] = {
      {0, "0"},
      {-12, "-12"},
      {int64_t{12345678901}, "12345678901"},
      {0.5f, "0.5"},
      {2.0, "2"},
      {1234.56789f, "1234.568"},
      {123456.78, "123456.8"},
      {12345678.0f, "1.234568e+07"},
      {0.000012345678, "1.234568e-05"},
  };
  for (auto& [value, text] : rows) EXPECT_EQ(value.Text(), text);
}

TEST(AnalyticsVocabulary, MembersAreNumberedInOrderWithTheirTexts) {
  // Numbering starts at 0 without gaps, so 78 events end at 77 and 22 categories end at 21. A
  // member inserted in the middle shifts all later numbers and breaks the fixed values checked
  // here.
  EXPECT_EQ(kEnumTexts<EventName>.size(), 78u);
  EXPECT_EQ(static_cast<int>(EventName::ga_gamepage_question), 40);
  EXPECT_EQ(static_cast<int>(EventName::ga_game_guanqia_impression), 77);
  EXPECT_EQ(CommonUtil::ToDescription(EventName::ga_game_detail_waitting_impression),
            "ga_game_detail_waitting_impression");
  EXPECT_EQ(kEnumTexts<Category>.size(), 22u);
  EXPECT_EQ(static_cast<int>(Category::z), 21);
  EXPECT_EQ(CommonUtil::ToDescription(Category::MEPage), "MEPage");
  EXPECT_EQ(static_cast<int>(ReportEventType::task), 5);
  EXPECT_EQ(static_cast<int>(AttrType::finish), 7);

  // Several ways share a text: dollarWinChoiceId1, fromCache and right all read "1". A text
  // therefore cannot be turned back into one WayType, and this table is checked in one direction
  // only.
  const std::pair<WayType, const char*> ways[] = {
      {WayType::dollarWinChoiceId1, "1"}, {WayType::dollarWinChoiceId6, "6"}, {WayType::notFromCache, "0"},
      {WayType::fromCache, "1"},          {WayType::quiz, "quiz"},            {WayType::slots, "slots"},
      {WayType::sign, "sign"},            {WayType::right, "1"},              {WayType::wrong, "2"},
      {WayType::energyWatchAd, "3"},      {WayType::lanternWatchAd, "4"},
  };
  for (auto& [way, text] : ways) EXPECT_EQ(CommonUtil::ToDescription(way), text);
  // Number and text are separate things: lanternWatchAd is number 14 but is reported as "4".
  EXPECT_EQ(static_cast<int>(WayType::lanternWatchAd), 14);
  // Every text is unique where the members are names, so a report names one member.
  for (const auto& row : kEnumTexts<EventName>) EXPECT_EQ(EnumFromText<EventName>(row.name), row.value) << row.name;
}

}  // namespace
