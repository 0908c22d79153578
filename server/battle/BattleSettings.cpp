/*
 * Checks the battle settings together with the battle part of ad_config and returns the message of
 * the first rule broken, or an empty string when they fit. Single values are tested first, then
 * the tables that depend on each other: the robots list sets the number of levels, the ad_config
 * robot tables must have that length, and the tier-to-level map must stay inside it.
 * RobotPlayer::Plan relies on these shapes, since it indexes the tables by level and class and
 * draws from the ranges as given.
 */
#include "server/battle/BattleSettings.h"

#include <set>

namespace pellumo::server {

std::string ValidateBattleSettings(const BattleSettings& b, const wire::AdBannerConfig& a) {
  if (b.threads < 1 || b.threads > 64) return "battle.threads must be 1 to 64";
  if (b.ping_interval_ms < 100 || b.ping_timeout_ms < 100) return "battle: ping_interval_ms and ping_timeout_ms >= 100";
  if (b.recovery_seconds < 0) return "battle.recovery_seconds must be >= 0";
  if (b.max_payload_bytes < 256) return "battle.max_payload_bytes must be at least 256";
  if (b.max_events_per_second <= 0) return "battle.max_events_per_second must be > 0";
  if (b.session_ttl_seconds < 1) return "battle.session_ttl_seconds must be >= 1";
  for (const int ms : {b.match_wait_ms, b.intro_ms, b.answer_grace_ms, b.first_ready_wait_ms, b.ready_wait_ms,
                       b.room_linger_ms})
    if (ms < 0) return "battle: times must be >= 0";
  if (b.second_ms < 1) return "battle.second_ms must be >= 1";
  if (b.difficulty_weight.size() != 5) return "battle.difficulty_weight needs one entry per difficulty 1 to 5";
  for (const int w : b.difficulty_weight)
    if (w < 0 || w > 1000) return "battle.difficulty_weight entries must be 0 to 1000";
  if (b.lantern_aid_cost < 0) return "battle.lantern_aid_cost must be >= 0";
  // Percents share the bound of the coins, so values above 100 pass, such as the default 190 for a
  // gold win.
  for (const int c : {b.free_win_coin, b.free_draw_coin, b.free_lose_coin, b.gold_win_percent, b.gold_draw_percent,
                      b.gold_lose_percent})
    if (c < 0 || c > 1000000) return "battle: coins and percents must be 0 to 1000000";
  if (b.top_dan < 1 || b.top_dan > 100) return "battle.top_dan must be 1 to 100";

  if (a.battle_max_question_num < 1 || a.battle_max_question_num > 10000)
    return "ad_config.battle_max_question_num must be 1 to 10000";
  if (a.battle_answer_second < 1 || a.battle_answer_second > 600) return "ad_config.battle_answer_second must be 1 to 600";
  if (a.battle_double_score_min < 1) return "ad_config.battle_double_score_min must be >= 1";
  std::set<int> scenes;
  for (const auto& scene : a.gold_scenes) {
    if (scene.scene_type < 1) return "ad_config.gold_scenes: scene_type must be >= 1 (0 is the free match)";
    if (scene.gold < 0) return "ad_config.gold_scenes: gold must be >= 0";
    // insert reports false for a value already in the set, so a second entry with scene_type 3 is
    // refused; an empty list passes.
    if (!scenes.insert(scene.scene_type).second) return "ad_config.gold_scenes: duplicate scene_type";
  }

  const std::size_t levels = b.robots.size();
  if (levels < 1) return "battle.robots needs at least one robot level";
  if (a.robot_rate.size() != levels || a.robot_think_time.size() != levels)
    return "ad_config.robot_rate and robot_think_time need one entry per battle.robots level";
  for (const auto& rate : a.robot_rate) {
    // One percentage per result of RobotPlayer::DifficultyClass, 0 to 2.
    if (rate.robot_rate_1.size() != 3) return "ad_config.robot_rate[].robot_rate_1 needs three percentages";
    for (const int p : rate.robot_rate_1)
      if (p < 0 || p > 100) return "ad_config.robot_rate percentages must be 0 to 100";
  }
  for (const auto& think : a.robot_think_time) {
    // Plan reads range 0 when its draw says right and range 1 otherwise.
    if (think.robot_think_time_1.size() != 2) return "ad_config.robot_think_time[].robot_think_time_1 needs two ranges";
    for (const auto& range : think.robot_think_time_1) {
      const auto& r = range.robot_think_time_2;
      // The size test comes first so that r[0] and r[1] exist. The distribution in Plan requires
      // min <= max; an equal pair gives a fixed time.
      if (r.size() != 2 || r[0] < 0 || r[1] < r[0]) return "ad_config.robot_think_time ranges must be [min, max], 0 <= min <= max";
    }
  }
  for (const auto& robot : b.robots) {
    if (robot.names.empty()) return "battle.robots[].names must not be empty";
    // size() counts bytes, so a name with multi-byte characters reaches the limit in fewer than 64
    // characters.
    for (const auto& name : robot.names)
      if (name.empty() || name.size() > 64) return "battle.robots[].names must be 1 to 64 bytes";
    if (robot.dan.dan < 1 || robot.dan.dan > b.top_dan || robot.dan.star < 0) return "battle.robots[].dan out of range";
  }
  if (b.robot_level_by_dan.empty()) return "battle.robot_level_by_dan must not be empty";
  for (const int level : b.robot_level_by_dan)
    if (level < 1 || static_cast<std::size_t>(level) > levels) return "battle.robot_level_by_dan: levels must be 1 to the number of robots";
  return "";
}

}  // namespace pellumo::server
