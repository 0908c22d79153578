/*
 * Prepares player rows for the command handlers, builds the client's ConfigData from them and
 * checks request fields. A handler first calls LoadPlayer inside its transaction, which brings the
 * row up to date in memory, and passes that row on to the rules or to ConfigView. Nothing here
 * saves the row, so a handler that changes it must call SavePlayer itself. The field checks return
 * a Failure to pass on, or nullopt when the value fits.
 */
#include "server/api/Services.h"

namespace pellumo::server {

// A missing row is answered as UNAUTHORIZED, which sends the player back to sign-in. Energy and
// gift day are updated before the copy is returned, so handlers never decide on stale values.
Result<PlayerRow> Services::LoadPlayer(StoreTx& tx, int user_id, std::int64_t now) const {
  auto player = tx.LoadPlayer(user_id);
  if (!player) return Fail(wire::ErrorCode::UNAUTHORIZED, "Please sign in again.");
  Energy().Regenerate(*player, now);
  RollGiftDay(*player, Today(now));
  return *player;
}

wire::ConfigData Services::ConfigView(StoreTx& tx, const PlayerRow& p, std::int64_t now) const {
  wire::ConfigData c;
  c.user_name = p.user_name;
  c.avatar = p.avatar;
  c.coin = p.coin;
  c.open_withdraw = config.open_withdraw;
  c.message_red = tx.CountUnreadMessages(p.user_id) > 0 ? 1 : 0;
  c.best_record = p.best_record;
  c.system_time = static_cast<int>(now);
  c.success_number = p.success_number;
  c.failed_number = p.failed_number;
  c.prop = p.prop;
  c.max_topic_count = config.max_topic_count;
  c.show_ad_by_day = config.show_ad_by_day;
  c.sign_status = SignCalendar(p, Today(now), config.sign.reset_on_miss).signed_today ? 0 : 1;
  const int answered = p.success_number;
  // Each 50 correct answers make a level, starting at 1: 120 answers give level 3 with 20 of 50
  // done.
  c.level.level = 1 + answered / 50;
  c.level.complete_scores = answered % 50;
  c.level.up_total_scores = 50;
  c.level.level_title = "Level " + std::to_string(c.level.level);
  c.energy = Energy().View(p, now);
  c.rate = config.rate;
  c.dan = {p.dan, p.star};
  c.gift_status = GiftStatus(p, config.ad_config.giftConfig);
  c.gift_progress = p.gift_progress;
  c.dollar_win_status = config.dollar_win_status;
  c.teaser_level = p.teaser_level;
  c.server_day = static_cast<int>(Today(now));
  c.next_day_seconds = static_cast<int>(SecondsToNextDay(now, config.day_offset_minutes));
  return c;
}

// Both bounds are inclusive and count bytes, so a UTF-8 character outside ASCII uses more than
// one.
std::optional<Failure> CheckLength(const std::string& value, const char* field, std::size_t min, std::size_t max) {
  if (value.size() < min || value.size() > max)
    return Fail(wire::ErrorCode::INVALID_FIELD, std::string("Invalid field: ") + field + " must be " +
                                                    std::to_string(min) + " to " + std::to_string(max) + " bytes.");
  return std::nullopt;
}

std::optional<Failure> CheckRange(long long value, const char* field, long long min, long long max) {
  if (value < min || value > max)
    return Fail(wire::ErrorCode::INVALID_FIELD, std::string("Invalid field: ") + field + " must be " +
                                                    std::to_string(min) + " to " + std::to_string(max) + ".");
  return std::nullopt;
}

}  // namespace pellumo::server
