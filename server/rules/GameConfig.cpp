/*
 * Supplies built-in settings and turns a JSON text into checked ones. LoadGameConfig reads the
 * file and hands it to ParseGameConfig, which reads the values, looks for keys that no setting
 * has, and then runs ValidateGameConfig. The steps stop at the first problem, and the error string
 * carries it back, where an empty string means no error. The range checks matter beyond this code,
 * because the draw arithmetic divides by these values without testing them again.
 */
#include "server/rules/GameConfig.h"

#include <fstream>
#include <set>
#include <sstream>

namespace pellumo::server {

// Fields not assigned here keep the values AdBannerConfig itself starts with. A changed default
// still has to satisfy ValidateGameConfig, which runs on the merged result of any parsed file.
wire::AdBannerConfig GameConfig::DefaultAdBannerConfig() {
  wire::AdBannerConfig c;
  // reward_count here is the daily limit; AD_CONFIG answers what is left of it today.
  c.ad_reward = {100, 50, 10};
  c.ad_prop_reward = {2, 2, 10};
  c.ad_energy_reward = {5, 5, 10};
  c.not_enough_prop_reward = {3, 3, 10};
  // Zero amounts are legal: CheckAdReward asks for 0 <= min_reward <= max_reward.
  c.ad_free_match = {0, 0, 10};
  c.file_version = "1";
  c.play_one_use_energy = 2;
  c.play_slot_use_energy = 0;  // slot spins are free or ad-paid, never paid with energy
  c.quizPlayerNum = {5000, 2000};
  c.slotsPlayerNum = {3000, 1000};
  c.ad_free_battle_time = 10;
  c.free_scene_people_count = {3000, 1000};
  c.gold_scene_people_count = {1500, 500};
  c.gold_scenes = {{1, 100}, {2, 500}, {3, 2000}};
  c.robot_rate = {{{90, 75, 60}}, {{80, 60, 45}}, {{70, 50, 30}}};
  c.robot_think_time = {{{{{2, 5}}, {{3, 8}}}}, {{{{3, 6}}, {{4, 9}}}}, {{{{4, 7}}, {{5, 10}}}}};
  c.battle_max_question_num = 5;
  c.battle_double_score_min = 4;
  c.battle_answer_second = 10;
  c.socket_url = "";  // "" = the server's own public URL, where the battle server listens
  // ValidateGameConfig insists on three boxes of two amounts here and on three thresholds in
  // giftConfig, so a change in their number must be made there as well.
  c.slotConfig = {{{50, 100}}, {{100, 200}}, {{200, 500}}};
  c.giftConfig = {5, 10, 20};
  c.dollarWinTimePerRound = {};  // AD_CONFIG names each ticket's round (draw.tickets)
  c.coinConfig = {};
  c.teaserTipSpend = 1;
  c.teaserPassSpend = 3;
  c.teaserAdGap = 3;
  c.teaser_gift_lantern = {2, 2, 10};
  c.teaserGiftGap = 5;
  c.showDollarWin = 1;
  c.showAdBanner = 1;
  c.showFyberOfferWall = 1;
  return c;
}

// Costs are text, and with cost_type 1 they must consist of digits. Bigger packs are cheaper by
// the piece: 10 for 300 is 30 coins each, 60 for 1500 is 25. The product_id values must stay
// distinct.
std::vector<wire::ShopItemData> GameConfig::DefaultShop() {
  // product_type, product_num, cost_type (1 coins), is_show, cost, unit, product_id
  return {
      {1, 10, 1, 1, "300", "", "hints_10"},   {1, 30, 1, 1, "800", "", "hints_30"},
      {1, 60, 1, 1, "1500", "", "hints_60"},  {2, 10, 1, 1, "300", "", "energy_10"},
      {2, 30, 1, 1, "800", "", "energy_30"},  {2, 60, 1, 1, "1500", "", "energy_60"},
  };
}

// Ticket 1 is drawn on the hour and closes 300 s earlier, as 3600 - 3300 shows. Tickets 5 and 6
// are drawn once a day, at 20:00 and 21:00 local time (72000 and 75600 s), and close an hour
// before. House weights are 10000 coins per unit of prize.
std::vector<DrawTicketSettings> DrawSettings::DefaultTickets() {
  // id, prize, unit, tag, stakes, round, draw time, staking, house weight (the prize in coins)
  return {
      {1, 1, "$", 1, {50, 100, 200}, 3600, 0, 3300, 10000},
      {2, 5, "$", 2, {100, 300, 500}, 10800, 0, 10200, 50000},
      {3, 10, "$", 3, {200, 500, 1000}, 21600, 0, 20400, 100000},
      {4, 20, "$", 4, {300, 800, 1500}, 43200, 0, 41400, 200000},
      {5, 50, "$", 5, {500, 1000, 2000}, 86400, 72000, 82800, 500000},
      {6, 100, "$", 6, {1000, 2000, 5000}, 86400, 75600, 82800, 1000000},
  };
}

namespace {

// Returns the first broken rule with the ticket's place in the list, such as "draw.tickets[2].id",
// or "" when the draw settings hold.
std::string CheckDraw(const DrawSettings& d) {
  if (d.tickets.empty() || d.tickets.size() > 6) return "draw.tickets: 1 to 6 tickets";
  for (std::size_t i = 0; i < d.tickets.size(); ++i) {
    const DrawTicketSettings& t = d.tickets[i];
    const std::string at = "draw.tickets[" + std::to_string(i) + "]";
    // An id is the position plus one, so a gap, a duplicate or a reordering fails here.
    if (t.id != static_cast<int>(i) + 1) return at + ".id must be " + std::to_string(i + 1) + " (ids count from 1 in order)";
    if (t.bouns < 1 || t.bouns > 1000000) return at + ".bouns must be 1 to 1000000";
    // size() counts bytes, not characters: a euro sign in UTF-8 uses three of the eight.
    if (t.bouns_unit.empty() || t.bouns_unit.size() > 8) return at + ".bouns_unit must be 1 to 8 bytes";
    if (t.icon_type < 0 || t.icon_type > 6) return at + ".icon_type must be 0 to 6";
    // The length is tested first, so the indexing after it stays in range. Stakes must rise
    // strictly; 50, 50, 200 is refused.
    if (t.bet_coins.size() != 3 || t.bet_coins[0] < 1 || t.bet_coins[1] <= t.bet_coins[0] ||
        t.bet_coins[2] <= t.bet_coins[1])
      return at + ".bet_coins must be three ascending stakes >= 1";
    // Such rounds fall at the same local times from day to day. 5400 passes, as 16 of them fill a
    // day, and so does 172800, which is two days; 7000 fails both tests. Testing for less than 60
    // first also keeps a zero out of the modulo here and out of the divisions in DrawAtFor.
    if (t.round_seconds < 60 || (86400 % t.round_seconds != 0 && t.round_seconds % 86400 != 0))
      return at + ".round_seconds must divide a day or be a whole number of days (>= 60)";
    if (t.draw_at_seconds < 0 || t.draw_at_seconds >= 86400) return at + ".draw_at_seconds must be 0 to 86399";
    // DrawAtFor relies on both ends. At most one round keeps the wait between closing and draw
    // from going negative, and at least one second keeps it shorter than a round, so moving on by
    // a single round is enough to find an open period.
    if (t.staking_seconds < 1 || t.staking_seconds > t.round_seconds)
      return at + ".staking_seconds must be 1 to round_seconds";
    // Zero is allowed: the house then has no range in DrawWinner, and any period with stakes has a
    // winner.
    if (t.house_weight < 0) return at + ".house_weight must be >= 0";
  }
  if (d.max_stakes_per_player < 1 || d.max_stakes_per_player > 1000) return "draw.max_stakes_per_player must be 1 to 1000";
  if (d.winners_listed < 0 || d.winners_listed > 100) return "draw.winners_listed must be 0 to 100";
  return "";
}

std::string CheckAdReward(const wire::AdReward& r, const char* name) {
  if (r.min_reward < 0 || r.max_reward < r.min_reward) return std::string("ad_config.") + name + ": need 0 <= min_reward <= max_reward";
  if (r.reward_count < 0) return std::string("ad_config.") + name + ".reward_count must be >= 0";
  return "";
}

// Accepts digits alone, so a sign, a space or a decimal point fails. Nine digits at most means the
// largest value, 999999999, fits a 32-bit int.
bool IsNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Single weights may be 0, which takes that symbol out of play, but the sum must be positive or
// there would be nothing to choose from.
std::string CheckWeights(const std::vector<SlotWeight>& weights, const char* name) {
  long total = 0;
  for (const auto& w : weights) {
    if (w.symbol < 0 || w.symbol > 4) return std::string("slot.") + name + ": symbol must be 0 to 4";
    if (w.weight < 0) return std::string("slot.") + name + ": weights must be >= 0";
    total += w.weight;
  }
  if (total <= 0) return std::string("slot.") + name + ": weights must add up to more than 0";
  return "";
}

// The first key of `given` that `known` (the same document read into the settings and written
// back, so it holds every key a setting has) does not have, as a path; "" when there is none.
std::string UnknownKey(const wire::Json& given, const wire::Json& known, const std::string& path) {
  // Descends both documents side by side and builds the path on the way, so a misspelt key deep
  // inside comes back as something like "draw.tickets[0].idd". Where the two differ in kind, or
  // hold plain values, there are no keys to compare and the answer is "".
  if (given.is_object() && known.is_object()) {
    for (const auto& item : given.items()) {
      const std::string here = path.empty() ? item.key() : path + "." + item.key();
      const auto it = known.find(item.key());
      if (it == known.end()) return here;
      if (auto inner = UnknownKey(item.value(), *it, here); !inner.empty()) return inner;
    }
  } else if (given.is_array() && known.is_array()) {
    // Elements are paired by index up to the end of the shorter array, which keeps both lookups in
    // range.
    for (std::size_t i = 0; i < given.size() && i < known.size(); ++i)
      if (auto inner = UnknownKey(given[i], known[i], path + "[" + std::to_string(i) + "]"); !inner.empty())
        return inner;
  }
  return "";
}

}  // namespace

// Reports one problem at a time, the first in the order below, and returns "" for a usable
// configuration. Checks of a list's length come before those that index it, and that order has to
// be kept when rules are added.
std::string ValidateGameConfig(const GameConfig& c) {
  const ServerSettings& s = c.server;
  if (s.threads < 1 || s.threads > 256) return "server.threads must be 1 to 256";
  if (s.max_body_bytes < 1024) return "server.max_body_bytes must be at least 1024";
  // A rate of 0 is legal because RateLimiter treats it as switched off. A burst below 1 is not:
  // Allow needs a whole token, so such a bucket would refuse every request.
  if (s.rate_limit_per_second < 0 || s.rate_limit_burst < 1 || s.rate_limit_buckets < 1)
    return "server.rate_limit_*: per_second >= 0, burst and buckets >= 1";
  if (s.register_per_minute < 0 || s.register_burst < 1) return "server.register_*: per_minute >= 0, burst >= 1";
  if (s.client_address != "peer" && s.client_address != "x-forwarded-for")
    return "server.client_address must be peer or x-forwarded-for";
  if (s.max_connections < 1 || s.max_connections_per_address < 0)
    return "server.max_connections must be >= 1, max_connections_per_address >= 0";
  if (s.header_timeout_seconds < 1 || s.idle_timeout_seconds < 1)
    return "server.header_timeout_seconds and idle_timeout_seconds must be >= 1";
  // A window of 0 is allowed and matches ReplayGuard, which then skips the time check and
  // remembers nothing.
  if (s.request_window_seconds < 0 || s.replay_max_nonces < 1)
    return "server.request_window_seconds must be >= 0, replay_max_nonces >= 1";
  if (c.server.sqlite_synchronous != "NORMAL" && c.server.sqlite_synchronous != "FULL")
    return "server.sqlite_synchronous must be NORMAL or FULL";
  // rfind with position 0 can match at the very start and nowhere else, which makes it a prefix
  // test.
  if (!c.server.database.empty() && c.server.database.rfind("postgresql://", 0) != 0 &&
      c.server.database.rfind("postgres://", 0) != 0)
    return "server.database must be empty (SQLite) or a postgresql:// URL";
  if (c.server.database_connections < 0 || c.server.database_connections > 1000)
    return "server.database_connections must be from 0 to 1000";
  // The limit is 14 hours either way, 840 minutes, which takes in the time zones in use.
  if (c.day_offset_minutes < -14 * 60 || c.day_offset_minutes > 14 * 60) return "day_offset_minutes out of range";
  if (c.energy.max_energy < 1 || c.energy.regen_seconds < 1) return "energy: max_energy and regen_seconds must be >= 1";
  if (c.rate.rate < 1) return "rate.rate must be >= 1";
  const auto& a = c.ad_config;
  // The pairs hold pointers, so the rewards are checked in place, and the name beside each one
  // goes into the error text.
  for (const auto& [reward, name] : {std::pair{&a.ad_reward, "ad_reward"}, std::pair{&a.ad_prop_reward, "ad_prop_reward"},
                                     std::pair{&a.ad_energy_reward, "ad_energy_reward"},
                                     std::pair{&a.not_enough_prop_reward, "not_enough_prop_reward"},
                                     std::pair{&a.ad_free_match, "ad_free_match"},
                                     std::pair{&a.teaser_gift_lantern, "teaser_gift_lantern"}}) {
    if (auto error = CheckAdReward(*reward, name); !error.empty()) return error;
  }
  if (a.play_one_use_energy < 0) return "ad_config.play_one_use_energy must be >= 0";
  // Neighbours may be equal here, so 5, 5, 20 passes, unlike the strictly rising bet_coins of a
  // ticket.
  if (a.giftConfig.size() != 3 || a.giftConfig[0] < 1 || a.giftConfig[1] < a.giftConfig[0] ||
      a.giftConfig[2] < a.giftConfig[1])
    return "ad_config.giftConfig must be three ascending thresholds >= 1";
  if (a.slotConfig.size() != 3) return "ad_config.slotConfig must have one entry per gift box (3)";
  for (const auto& box : a.slotConfig)
    if (box.number.size() != 2 || box.number[0] < 1 || box.number[1] < 1)
      return "ad_config.slotConfig[].number must be two coin amounts >= 1";
  if (c.quiz.right_coins.size() != 5 || c.quiz.wrong_coins.size() != 5)
    return "quiz.right_coins and quiz.wrong_coins need one entry per difficulty 1 to 5";
  for (const int coins : c.quiz.right_coins)
    if (coins < 0) return "quiz coins must be >= 0";
  for (const int coins : c.quiz.wrong_coins)
    if (coins < 0) return "quiz coins must be >= 0";
  if (c.quiz.ad_multiple < 1 || c.quiz.remove_cost < 0 || c.quiz.reveal_cost < 0 || c.quiz.rights_per_step < 1)
    return "quiz: ad_multiple and rights_per_step must be >= 1, costs >= 0";
  if (c.quiz.min_answer_ms < 0 || c.quiz.max_questions_per_game < 1 || c.quiz.daily_coin_limit < 0 ||
      c.quiz.daily_ad_claims < 0)
    return "quiz: min_answer_ms, daily_coin_limit and daily_ad_claims must be >= 0, max_questions_per_game >= 1";
  if (c.ads.banner_cooldown_seconds < 0) return "ads.banner_cooldown_seconds must be >= 0";
  if (c.teaser.double_multiple < 1 || c.teaser.daily_ad_claims < 0)
    return "teaser: double_multiple must be >= 1, daily_ad_claims >= 0";
  if (a.teaserTipSpend < 0 || a.teaserPassSpend < 0) return "ad_config.teaserTipSpend and teaserPassSpend must be >= 0";
  if (auto error = CheckWeights(c.slot.free_weights, "free_weights"); !error.empty()) return error;
  if (auto error = CheckWeights(c.slot.ad_weights, "ad_weights"); !error.empty()) return error;
  if (c.slot.max_ad_count < 0 || c.slot.double_multiple < 1 || c.slot.lantern_prize < 1 || c.slot.energy_prize < 1)
    return "slot: max_ad_count >= 0, double_multiple and prizes >= 1";
  // A day may pay coins, lanterns or both, but a day that pays neither is refused.
  if (c.sign.days.size() != 7) return "sign.days must have 7 entries";
  for (const auto& day : c.sign.days)
    if (day.reward < 0 || day.prop < 0 || day.ad_mutiple < 1 || (day.reward == 0 && day.prop == 0))
      return "sign.days: each day pays coins or lanterns (>= 0), ad_mutiple >= 1";
  // Remembers the product ids met so far: insert reports false for one already present, which
  // names the duplicate.
  std::set<std::string> ids;
  for (const auto& item : c.shop) {
    if (item.product_id.empty() || item.product_id.size() > 64) return "shop: product_id must be 1 to 64 characters";
    if (!ids.insert(item.product_id).second) return "shop: duplicate product_id " + item.product_id;
    if (item.product_type < 1 || item.product_type > 4) return "shop: product_type must be 1 to 4";
    if (item.product_num < 1) return "shop: product_num must be >= 1";
    // The digits rule applies to coin prices alone; with another cost_type the text is not
    // examined.
    if (item.cost_type == 1 && !IsNumber(item.cost)) return "shop: a coin price must be a whole number (" + item.product_id + ")";
  }
  if (c.rank.list_size < 1 || c.rank.list_size > 500 || c.rank.max_rank < 1) return "rank: list_size 1 to 500, max_rank >= 1";
  if (c.offerwall.max_amount < 1) return "offerwall.max_amount must be >= 1";
  if (auto error = ValidateBattleSettings(c.battle, c.ad_config); !error.empty()) return error;
  // A value given here is refused rather than ignored, so nobody expects it to have an effect.
  if (!a.dollarWinTimePerRound.empty())
    return "ad_config.dollarWinTimePerRound must stay empty: AD_CONFIG names each draw ticket's round";
  if (c.dollar_win_status != 0 && c.dollar_win_status != 1) return "dollar_win_status must be 0 or 1";
  if (auto error = CheckDraw(c.draw); !error.empty()) return error;
  // An empty list of tiers passes, since the rules apply to the tiers that are present.
  for (const auto& tier : c.withdraw.tiers)
    if (tier.cash < 1 || tier.cost < 1 || tier.unit.empty() || tier.unit.size() > 8)
      return "withdraw.tiers: cash and cost must be >= 1, unit 1 to 8 bytes";
  if (c.withdraw.max_per_player_per_day < 0 || c.withdraw.max_open_per_player < 0 || c.withdraw.max_cash_per_day < 0)
    return "withdraw: the limits must be >= 0";
  if (c.operator_console.session_minutes < 1 || c.operator_console.login_attempts_per_minute < 1)
    return "operator_console: session_minutes and login_attempts_per_minute must be >= 1";
  return "";
}

// The result must be judged by ok before config is used: after a failure config may hold defaults,
// part of the input or values that were refused.
ConfigLoad ParseGameConfig(const std::string& text) {
  ConfigLoad result;
  // The last two arguments turn off exceptions and allow comments in the file. Malformed text
  // therefore yields a discarded value, which the next test catches together with valid JSON that
  // is not an object.
  const wire::Json j = wire::Json::parse(text, nullptr, false, true);
  if (j.is_discarded() || !j.is_object()) {
    result.error = "the configuration is not a JSON object";
    return result;
  }
  try {
    wire::detail::ReadValue(j, result.config, "");
  } catch (const wire::WireError& e) {
    result.error = e.what();
    return result;
  }
  // Has to follow the read, because the settings just read are written back to JSON to serve as
  // the list of known keys.
  if (const std::string unknown = UnknownKey(j, wire::ToJson(result.config), ""); !unknown.empty()) {
    result.error = "unknown setting " + unknown;
    return result;
  }
  result.error = ValidateGameConfig(result.config);
  result.ok = result.error.empty();
  return result;
}

ConfigLoad LoadGameConfig(const std::string& path) {
  // No path means the built-in settings, returned as they are without a run through
  // ValidateGameConfig.
  if (path.empty()) {
    ConfigLoad result;
    result.ok = true;
    return result;
  }
  std::ifstream in(path);
  if (!in) {
    ConfigLoad result;
    result.error = "cannot read " + path;
    return result;
  }
  std::stringstream text;
  // An empty file leaves the text empty, which is not valid JSON, so it ends as an error and not
  // as the defaults.
  text << in.rdbuf();
  auto result = ParseGameConfig(text.str());
  // The path is put in front here because ParseGameConfig sees only the text and cannot name the
  // file.
  if (!result.ok) result.error = path + ": " + result.error;
  return result;
}

}  // namespace pellumo::server
