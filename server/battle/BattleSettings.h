// The battle server's own settings (the "battle" object of the server configuration). The rules
// the client also reads (questions per battle, seconds per question, the double-score start, the
// robot rate and thinking tables, the gold scenes, the free matches a day) stay in ad_config.
#pragma once

#include "protocol/wire/AdBannerConfig.h"
#include "protocol/wire/Shared.h"

#include <string>
#include <vector>

namespace pellumo::server {

// What a robot of one level looks like. Names and avatars say "robot" on purpose: an opponent
// played by the server is never passed off as a person.
struct RobotProfile {
  std::vector<std::string> names;  // one is drawn per battle
  std::string avatar;              // a built-in avatar name
  wire::Dan dan;                   // the rank its card shows
  bool operator==(const RobotProfile&) const = default;
};
PELLUMO_WIRE_RECORD(RobotProfile, names, avatar, dan);

struct BattleSettings {
  // Where battles are played: "" = this process's own battle server. With several processes on
  // one database, one of them runs the rooms and the others name its public URL here: they send
  // players there (AD_CONFIG's socket_url) and run no rooms of their own.
  std::string url;

  // Socket.IO.
  int threads = 2;                // network threads of the battle server
  int ping_interval_ms = 4000;    // heartbeat sent to clients
  int ping_timeout_ms = 20000;
  int recovery_seconds = 30;      // a dropped socket may come back with its missed events this long
  int max_payload_bytes = 4096;   // a larger WebSocket message closes the connection
  double max_events_per_second = 10;  // per connection, with bursts of as many; one more closes it

  // Sessions and matching.
  int session_ttl_seconds = 300;  // an unused session_id expires (and its fee is refunded)
  int match_wait_ms = 4000;       // a waiting player is seated with a robot after this long

  // Timing of a battle, in milliseconds of real time.
  int intro_ms = 2000;            // from "sendQuestion" to the moment the answers open
  int second_ms = 1000;           // one second of the answer countdown and of robot thinking
  int answer_grace_ms = 1500;     // after the countdown, before the server times the question out
  int first_ready_wait_ms = 10000;  // longest wait for "readyToGo" 0 (the versus screen)
  int ready_wait_ms = 6000;       // longest wait for "readyToGo" after a question closed
  int room_linger_ms = 30000;     // a finished room answers a returning socket before it is reaped

  // Scoring and payouts.
  std::vector<int> difficulty_weight{10, 12, 15, 18, 20};  // points per second left, difficulty 1-5
  int lantern_aid_cost = 3;       // lanterns of the right-answer aid (choice_type 1)
  int free_win_coin = 50;
  int free_draw_coin = 20;
  int free_lose_coin = 10;
  int gold_win_percent = 190;     // of the scene's fee, paid to the winner of a gold match
  int gold_draw_percent = 100;    // a draw gives the fee back
  int gold_lose_percent = 0;

  // Ranks: tiers 1 to top_dan of five stars each; only the top tier holds more than five.
  int top_dan = 7;

  // Robots: the level (1-based index into ad_config's robot tables and into `robots`) that a
  // player of tier t meets is robot_level_by_dan[t - 1] (the last entry for higher tiers).
  std::vector<int> robot_level_by_dan{1, 1, 2, 2, 3, 3, 3};
  std::vector<RobotProfile> robots{
      {{"Robot Pip", "Robot Bolt", "Robot Dot"}, "robot_1", {1, 3}},
      {{"Robot Cog", "Robot Sprocket", "Robot Widget"}, "robot_2", {3, 2}},
      {{"Robot Quark", "Robot Turbo", "Robot Vector"}, "robot_3", {5, 1}},
  };
  bool operator==(const BattleSettings&) const = default;
};
PELLUMO_WIRE_RECORD(BattleSettings, url, threads, ping_interval_ms, ping_timeout_ms, recovery_seconds, max_payload_bytes,
                    max_events_per_second, session_ttl_seconds, match_wait_ms, intro_ms, second_ms,
                    answer_grace_ms, first_ready_wait_ms, ready_wait_ms, room_linger_ms, difficulty_weight,
                    lantern_aid_cost, free_win_coin, free_draw_coin, free_lose_coin, gold_win_percent,
                    gold_draw_percent, gold_lose_percent, top_dan, robot_level_by_dan, robots);

// "" when the battle settings and the battle part of ad_config fit together, else what is wrong.
std::string ValidateBattleSettings(const BattleSettings& battle, const wire::AdBannerConfig& ad);

}  // namespace pellumo::server
