/*
 * Defines the words a report is built from, each enum with an EnumTexts overload that maps its
 * members to the texts sent. The two long enums, Category and EventName, are generated from list
 * macros, so member and row come from one entry and cannot drift apart. The short ones are written
 * out twice, and there a new member needs a row added by hand. Because a text is mostly the
 * member's own name, renaming a member changes what analytics receives.
 */
#pragma once

// The analytics vocabulary: the texts of every report the game sends through the host's
// "reportEvent" (NativeCallUtil::ReportEvent). Each member's text is its name, except WayType's,
// whose texts are in its table. Members are numbered from 0 in the order written.

#include <array>

#include "core/util/EnumText.h"

namespace pellumo {

// X is a macro applied to each entry in turn. The backslashes join the list into one line, so a //
// comment inside it would swallow the entries that follow. New entries belong at the end if the
// existing numbers are to stay.
#define PELLUMO_CATEGORIES(X) \
  X(app_pellumo) X(AppLaunch) X(AdModule) X(PellumoPage) X(QuizGame) X(QuizRevive) \
  X(QuizResult) X(Withdraw) X(MEPage) X(SlotsPage) X(Signpage) X(WithdrawSuccess) \
  X(RewardResult) X(PkGame) X(ShopPage) X(Pellumoball) X(Balldetail) X(waitingpage) \
  X(rewardpage) X(funnyquiz) X(funnyresult) X(z)

enum class Category {
// Expands to "app_pellumo, AppLaunch, ... z,", numbered 0 to 21; an enum allows the trailing
// comma.
#define PELLUMO_MEMBER(m) m,
  PELLUMO_CATEGORIES(PELLUMO_MEMBER)
#undef PELLUMO_MEMBER
};

constexpr auto EnumTexts(Category) {
// Undefined again after use, because EventName's table defines the same macro name with its own
// enum in the row.
#define PELLUMO_ROW(m) PELLUMO_ENUM_NAME(Category, m),
  // The length is deduced from the list: 22 entries give 22 rows.
  return std::array{PELLUMO_CATEGORIES(PELLUMO_ROW)};
#undef PELLUMO_ROW
}

// What kind of report an event is; sent as "type=" + the text.
enum class ReportEventType { general, value, pv, ad, tab, task };

// Nothing here ties the rows to the enum, so a member added above needs its row as well.
constexpr auto EnumTexts(ReportEventType) {
  return std::array{PELLUMO_ENUM_NAME(ReportEventType, general), PELLUMO_ENUM_NAME(ReportEventType, value),
                    PELLUMO_ENUM_NAME(ReportEventType, pv),      PELLUMO_ENUM_NAME(ReportEventType, ad),
                    PELLUMO_ENUM_NAME(ReportEventType, tab),     PELLUMO_ENUM_NAME(ReportEventType, task)};
}

// The step of an advertisement a report is about; sent as "attr=" + the text.
enum class AttrType { request, fill, impression, click, show, fail, close, finish };

// Gives, for example, "attr=fill" for AttrType::fill.
constexpr auto EnumTexts(AttrType) {
  return std::array{PELLUMO_ENUM_NAME(AttrType, request),    PELLUMO_ENUM_NAME(AttrType, fill),
                    PELLUMO_ENUM_NAME(AttrType, impression), PELLUMO_ENUM_NAME(AttrType, click),
                    PELLUMO_ENUM_NAME(AttrType, show),       PELLUMO_ENUM_NAME(AttrType, fail),
                    PELLUMO_ENUM_NAME(AttrType, close),      PELLUMO_ENUM_NAME(AttrType, finish)};
}

// The "way=" of a report: a draw stake, whether an ad came from the cache, the mode, a verdict
// or how a top-up was paid.
enum class WayType {
  // The number is not the text: this member is 0 and is sent as "1", while notFromCache is 6 and
  // is sent as "0".
  dollarWinChoiceId1,
  dollarWinChoiceId2,
  dollarWinChoiceId3,
  dollarWinChoiceId4,
  dollarWinChoiceId5,
  dollarWinChoiceId6,
  notFromCache,
  fromCache,
  quiz,
  slots,
  sign,
  // From here the texts reuse those of the draw stakes, "1" to "4".
  right,
  wrong,
  energyWatchAd,
  lanternWatchAd,
};

// Texts are not unique: dollarWinChoiceId1, fromCache and right all give "1". A "way=" value
// therefore has a meaning only together with the event it is sent with, and cannot be turned back
// into one member.
constexpr auto EnumTexts(WayType) {
  return std::array{
      PELLUMO_ENUM_TEXT(WayType, dollarWinChoiceId1, "1"), PELLUMO_ENUM_TEXT(WayType, dollarWinChoiceId2, "2"),
      PELLUMO_ENUM_TEXT(WayType, dollarWinChoiceId3, "3"), PELLUMO_ENUM_TEXT(WayType, dollarWinChoiceId4, "4"),
      PELLUMO_ENUM_TEXT(WayType, dollarWinChoiceId5, "5"), PELLUMO_ENUM_TEXT(WayType, dollarWinChoiceId6, "6"),
      PELLUMO_ENUM_TEXT(WayType, notFromCache, "0"),       PELLUMO_ENUM_TEXT(WayType, fromCache, "1"),
      PELLUMO_ENUM_TEXT(WayType, quiz, "quiz"),            PELLUMO_ENUM_TEXT(WayType, slots, "slots"),
      PELLUMO_ENUM_TEXT(WayType, sign, "sign"),            PELLUMO_ENUM_TEXT(WayType, right, "1"),
      PELLUMO_ENUM_TEXT(WayType, wrong, "2"),              PELLUMO_ENUM_TEXT(WayType, energyWatchAd, "3"),
      PELLUMO_ENUM_TEXT(WayType, lanternWatchAd, "4"),
  };
}

// The event names, in the same form as PELLUMO_CATEGORIES. The spelling here is exactly what is
// sent, as in ga_game_tipsanwser_click, so changing a letter makes a different event for
// analytics.
#define PELLUMO_EVENT_NAMES(X) \
  X(ga_appstart) X(ga_app_daily_active) X(ga_app_first_load) \
  X(ga_use_time) X(ga_pv) X(ga_ad) \
  X(ga_load_time) X(ga_game_quiz) X(ga_game_slots) \
  X(ga_game_freecoins) X(ga_game_wall) X(ga_game_me) \
  X(ga_game_message) X(ga_gamepage_start) X(ga_gamepage_back) \
  X(ga_gamepage_surequit) X(ga_gamepage_answer) X(ga_revivepage_revive) \
  X(ga_revivepage_close) X(ga_result_again) X(ga_result_close) \
  X(ga_result_adsreward) X(ga_withdraw_click) X(ga_withdraw_withdraw) \
  X(ga_mepage_login) X(ga_mepage_music) X(ga_mepage_shock) \
  X(ga_mepage_send) X(ga_mepage_withdraw) X(ga_slots_energyspin) \
  X(ga_slots_freespin) X(ga_slots_adsspin) X(ga_slots_success) \
  X(ga_signpage_sign) X(ga_signpage_close) X(ga_withdraw_success_share) \
  X(ga_shop_page) X(ga_shoppage_gold) X(ga_shoppage_cash) \
  X(ga_game_pk) X(ga_gamepage_question) X(ga_pkgame_adspk) \
  X(ga_pkgame_goldpk) X(ga_pkgame_answer) X(ga_pkgame_receive) \
  X(ga_pkgame_playagain) X(ga_gamepage_usehits) X(ga_pkgame_quickbuy) \
  X(ga_game_clickgift) X(ga_game_answeragain) X(ga_game_againskip) \
  X(ga_slotsgame_freespin) X(ga_game_ball_click) X(ga_game_ball_get_click) \
  X(ga_game_ball_coin_click) X(ga_game_detail_ball_impression) X(ga_game_detail_ball_bet_click) \
  X(ga_game_detail_ball_promote_click) X(ga_game_detail_ball_betpromote_click) X(ga_game_detail_success_pop) \
  X(ga_game_detail_little_pop) X(ga_game_detail_little_pop_close) X(ga_game_detail_little_pop_click) \
  X(ga_game_detail_waitting_impression) X(ga_game_detail_reward_impression) X(ga_game_detail_reward_continue_click) \
  X(ga_game_detail_reward_withdraw_click) X(ga_game_funny_click) X(ga_game_funny_impression) \
  X(ga_game_answers_click) X(ga_game_tipsanwser_click) X(ga_game_tickanwser_click) \
  X(ga_game_tipdouble_click) X(ga_game_tipnext_click) X(ga_game_tipreward_impression) \
  X(ga_game_tipreward_click) X(ga_game_tipreward_close) X(ga_game_guanqia_impression)

enum class EventName {
// The same helper name as for Category, which is possible because it was undefined there.
#define PELLUMO_MEMBER(m) m,
  PELLUMO_EVENT_NAMES(PELLUMO_MEMBER)
#undef PELLUMO_MEMBER
};

constexpr auto EnumTexts(EventName) {
// Names EventName in each row, so Category's version of this macro could not serve here.
#define PELLUMO_ROW(m) PELLUMO_ENUM_NAME(EventName, m),
  return std::array{PELLUMO_EVENT_NAMES(PELLUMO_ROW)};
#undef PELLUMO_ROW
}

}  // namespace pellumo
