// The numbers of the game rules and the server's settings, read from a JSON file whose keys are
// the field names below. Absent keys keep the defaults written here; docs/server.md lists them and
// server/data/config.json carries a complete copy to edit.
#pragma once

#include "protocol/wire/AccountRecords.h"
#include "protocol/wire/AdBannerConfig.h"
#include "protocol/wire/CashOutRecords.h"
#include "protocol/wire/ShopRecords.h"
#include "server/battle/BattleSettings.h"

#include <string>
#include <vector>

namespace pellumo::server {

struct ServerSettings {
  int threads = 4;                  // HTTP worker threads
  int max_body_bytes = 64 * 1024;   // larger request bodies are refused (413)
  double rate_limit_per_second = 20;  // per verified player, else per client address; 0 = off
  double rate_limit_burst = 60;
  int rate_limit_buckets = 100000;  // buckets kept; the least recently used goes first
  double register_per_minute = 10;  // REGISTER's own limit per client address; 0 = off
  double register_burst = 20;
  // Where a request's client address comes from: "peer" (the TCP peer) or "x-forwarded-for"
  // (the last address of that header, for a server behind a proxy that appends it).
  std::string client_address = "peer";
  int max_connections = 1000;              // open connections (also kept below the descriptor limit)
  int max_connections_per_address = 100;   // per peer address; 0 = no cap (not applied behind a proxy)
  int header_timeout_seconds = 10;  // from a request's first byte to the end of its headers
  int idle_timeout_seconds = 60;    // a keep-alive connection with no request for this long is closed
  int request_window_seconds = 300; // a body's time may differ this much from the server's; 0 = unchecked
  int replay_max_nonces = 200000;   // bodies remembered within the window to refuse replays
  std::string sqlite_synchronous = "NORMAL";  // NORMAL or FULL (FULL also survives power loss)
  // "" = SQLite in the data directory; postgresql://... = that PostgreSQL database (--database
  // wins over it). Its password is never logged.
  std::string database;
  int database_connections = 0;     // PostgreSQL connections for reads; 0 = threads + 2
  std::string public_url;           // base URL players reach; "" = http(s)://<address>:<port>
  // Other pellumo-server processes use the same SQLite file: request nonces are kept in the
  // database and verified tokens are not cached. (A PostgreSQL database is always shared.)
  bool shared_database = false;
  bool operator==(const ServerSettings&) const = default;
};
PELLUMO_WIRE_RECORD(ServerSettings, threads, max_body_bytes, rate_limit_per_second, rate_limit_burst,
                    rate_limit_buckets, register_per_minute, register_burst, client_address, max_connections,
                    max_connections_per_address, header_timeout_seconds, idle_timeout_seconds,
                    request_window_seconds, replay_max_nonces, sqlite_synchronous, database, database_connections,
                    public_url, shared_database);

// Keys may be given here; the environment variables override them. Never logged.
struct KeySettings {
  std::string body_key;
  std::string tk_key;
  std::string offerwall_secret;
  bool operator==(const KeySettings&) const = default;
};
PELLUMO_WIRE_RECORD(KeySettings, body_key, tk_key, offerwall_secret);

struct PlayerSettings {
  int start_coin = 0;
  int start_prop = 5;     // lanterns of a new account
  int start_energy = 20;
  std::string name_prefix = "Player";  // new accounts are named prefix + user id
  bool operator==(const PlayerSettings&) const = default;
};
PELLUMO_WIRE_RECORD(PlayerSettings, start_coin, start_prop, start_energy, name_prefix);

struct EnergySettings {
  int max_energy = 20;       // natural regeneration stops here
  int regen_seconds = 300;   // one point per this many seconds below the cap
  bool operator==(const EnergySettings&) const = default;
};
PELLUMO_WIRE_RECORD(EnergySettings, max_energy, regen_seconds);

// The update notice of COMMON_UPDATE: shown to clients whose pkg_ver is below latest_version_code.
struct UpdateSettings {
  int latest_version_code = 6;
  int type = 2;  // 3 = the notice's close button opens the store page
  std::string subject = "New version";
  std::string content = "A new version of Pellumo is available.";
  wire::NewAppData new_app;
  bool operator==(const UpdateSettings&) const = default;
};
PELLUMO_WIRE_RECORD(UpdateSettings, latest_version_code, type, subject, content, new_app);

struct CommonSettings {
  wire::AppCommonConfig app_config;
  UpdateSettings update;
  bool operator==(const CommonSettings&) const = default;
};
PELLUMO_WIRE_RECORD(CommonSettings, app_config, update);

struct QuizSettings {
  std::vector<int> right_coins{10, 15, 20, 30, 50};  // coins of a right answer, by difficulty 1..5
  std::vector<int> wrong_coins{2, 3, 4, 6, 10};      // consolation of the game-ending wrong answer
  int ad_multiple = 3;     // multiplier of a right answer's coins after the ad
  int remove_cost = 1;     // lanterns to remove a wrong choice
  int reveal_cost = 3;     // lanterns to reveal the right choice
  int rights_per_step = 3; // right answers per step up in difficulty within a game
  // The quiz screen takes 3 s from a question's arrival to the earliest verdict it sends (its
  // intro, 2 s, then the pick shown for 1 s); a choice sooner than this is refused.
  int min_answer_ms = 2800;
  int max_questions_per_game = 50;  // a game ends after this many questions
  int daily_coin_limit = 5000;      // quiz coins a player can earn per day
  int daily_ad_claims = 30;         // claims multiplied by the ad per day; later ones pay plain
  bool operator==(const QuizSettings&) const = default;
};
PELLUMO_WIRE_RECORD(QuizSettings, right_coins, wrong_coins, ad_multiple, remove_cost, reveal_cost, rights_per_step,
                    min_answer_ms, max_questions_per_game, daily_coin_limit, daily_ad_claims);

// The teaser's payments besides what the level table and the advertising configuration say (what
// each level pays is its `rewards` in the level table; a tip and a skip cost teaserTipSpend and
// teaserPassSpend lanterns).
struct TeaserSettings {
  int double_multiple = 2;   // a level's coins claimed with is_double 1
  int daily_ad_claims = 30;  // claims per day multiplied by is_double; later ones pay plain
  bool operator==(const TeaserSettings&) const = default;
};
PELLUMO_WIRE_RECORD(TeaserSettings, double_multiple, daily_ad_claims);

// Weight of each outcome of a spin: symbol 1 and 2 pay the reel's two coin amounts, 3 lanterns,
// 4 energy, 0 no prize.
struct SlotWeight {
  int symbol = 0;
  int weight = 0;
  bool operator==(const SlotWeight&) const = default;
};
PELLUMO_WIRE_RECORD(SlotWeight, symbol, weight);

struct SlotSettings {
  int max_ad_count = 5;    // ad-paid spins per day
  int double_multiple = 2; // multiplier of a prize claimed after the doubling ad
  int lantern_prize = 2;
  int energy_prize = 3;
  std::vector<SlotWeight> free_weights{{1, 40}, {2, 15}, {3, 25}, {4, 20}};
  std::vector<SlotWeight> ad_weights{{0, 30}, {1, 30}, {2, 10}, {3, 15}, {4, 15}};
  bool operator==(const SlotSettings&) const = default;
};
PELLUMO_WIRE_RECORD(SlotSettings, max_ad_count, double_multiple, lantern_prize, energy_prize, free_weights,
                    ad_weights);

struct SignDay {
  int reward = 0;      // coins
  int prop = 0;        // lanterns
  int ad_mutiple = 2;  // multiplier after the ad
  bool operator==(const SignDay&) const = default;
};
PELLUMO_WIRE_RECORD(SignDay, reward, prop, ad_mutiple);

struct SignSettings {
  bool reset_on_miss = true;  // a missed day starts the cycle again at day 1
  std::vector<SignDay> days{{100, 0, 2}, {0, 2, 2}, {200, 0, 2}, {0, 3, 2}, {300, 0, 2}, {200, 3, 2}, {500, 5, 2}};
  bool operator==(const SignSettings&) const = default;
};
PELLUMO_WIRE_RECORD(SignSettings, reset_on_miss, days);

struct RankSettings {
  int list_size = 50;    // entries of the leaderboard
  int max_rank = 10000;  // the player's own place is 0 beyond this
  bool operator==(const RankSettings&) const = default;
};
PELLUMO_WIRE_RECORD(RankSettings, list_size, max_rank);

struct MailSettings {
  std::string welcome_subject = "Welcome to Pellumo!";
  std::string welcome_content =
      "Answer questions, spin the slot and sign in every day to collect coins. Good luck!";
  bool operator==(const MailSettings&) const = default;
};
PELLUMO_WIRE_RECORD(MailSettings, welcome_subject, welcome_content);

struct OfferWallSettings {
  int max_amount = 1000000;  // largest coin amount a postback may credit
  bool operator==(const OfferWallSettings&) const = default;
};
PELLUMO_WIRE_RECORD(OfferWallSettings, max_amount);

// Rules of the ad rewards besides their daily counts (ad_config.<key>.reward_count).
struct AdRuleSettings {
  int banner_cooldown_seconds = 300;  // between two "ad_reward" claims (the hub's free coins)
  bool operator==(const AdRuleSettings&) const = default;
};
PELLUMO_WIRE_RECORD(AdRuleSettings, banner_cooldown_seconds);

// One ticket of the dollar draw: a cash prize drawn in periods on a fixed schedule. Draws fall on
// the local times (the server day's time zone) draw_at_seconds + k * round_seconds; a period
// opens at the draw before it, takes stakes for staking_seconds, then waits for its draw (so
// staking closes round_seconds - staking_seconds before the draw).
struct DrawTicketSettings {
  int id = 0;                   // 1 to 6, in order
  int bouns = 0;                // the prize
  std::string bouns_unit = "$"; // written before the prize
  int icon_type = 0;            // 0 none, 1 Fast, 2 Hot, 3 Pop, 4 New, 5 High, 6 Top
  std::vector<int> bet_coins;   // the three stake sizes, ascending
  int round_seconds = 86400;    // one draw per round; divides a day or is a whole number of days
  int draw_at_seconds = 0;      // local time of day of a draw, seconds after midnight
  int staking_seconds = 82800;  // how long a whole period takes stakes
  // The sponsor's weight in the draw, counted like staked coins: with it drawn, nobody wins. It
  // keeps a lone player from always winning; at the prize's worth in coins (rate x prize) a
  // stake never pays more than it costs on average.
  int house_weight = 0;
  bool operator==(const DrawTicketSettings&) const = default;
};
PELLUMO_WIRE_RECORD(DrawTicketSettings, id, bouns, bouns_unit, icon_type, bet_coins, round_seconds, draw_at_seconds,
                    staking_seconds, house_weight);

struct DrawSettings {
  std::vector<DrawTicketSettings> tickets = DefaultTickets();
  int max_stakes_per_player = 20;  // stakes one player may place in one period
  int winners_listed = 20;         // lines of GET_DOLLAR_WINNER_LIST, newest first
  bool operator==(const DrawSettings&) const = default;

  static std::vector<DrawTicketSettings> DefaultTickets();
};
PELLUMO_WIRE_RECORD(DrawSettings, tickets, max_stakes_per_player, winners_listed);
// Withdrawals: the tiers CASH_OUT_LIST offers and the review queue's limits. Every limit counts
// withdrawals that are not rejected.
struct WithdrawSettings {
  // At the default rate of 10000 coins per unit: $5 for 50000 coins, and so on.
  std::vector<wire::CashOutItem> tiers{{500, 50000, 2, 1, "$"},     {1000, 100000, 2, 1, "$"},
                                       {2000, 200000, 2, 1, "$"},   {5000, 500000, 2, 1, "$"},
                                       {10000, 1000000, 2, 1, "$"}, {20000, 2000000, 2, 1, "$"}};
  int issuing_country = 1;          // 0: withdrawals are not offered (CASH_OUT_LIST says so, CASH_OUT refuses)
  int max_per_player_per_day = 1;   // withdrawals one player may submit per server day
  int max_open_per_player = 2;      // a player's withdrawals waiting for review or payment at once
  int max_cash_per_day = 100000;    // hundredths of the currency all players may withdraw per server day
  bool operator==(const WithdrawSettings&) const = default;
};
PELLUMO_WIRE_RECORD(WithdrawSettings, tiers, issuing_country, max_per_player_per_day, max_open_per_player,
                    max_cash_per_day);

// The operator console at /operator/. It is off until token_hash is set: the Argon2id string of
// the operator token (`pellumo-server --hash-operator-token` makes one); the token itself is
// never stored. The environment variable PELLUMO_OPERATOR_TOKEN_HASH overrides it.
struct OperatorSettings {
  std::string token_hash;
  int session_minutes = 60;         // a console session ends after this long without a request
  int login_attempts_per_minute = 5;  // failed and successful logins per client address
  bool operator==(const OperatorSettings&) const = default;
};
PELLUMO_WIRE_RECORD(OperatorSettings, token_hash, session_minutes, login_attempts_per_minute);

struct GameConfig {
  ServerSettings server;
  KeySettings keys;
  // The players' time zone, in minutes east of UTC: a day starts at midnight there (480, UTC+8,
  // starts each day at 16:00 UTC).
  int day_offset_minutes = 0;
  PlayerSettings player;
  EnergySettings energy;
  wire::Rate rate{10000, "$"};
  int open_withdraw = 1;
  int dollar_win_status = 1;  // 1 shows the dollar draw (ConfigData.dollar_win_status)
  int show_ad_by_day = 10;
  int max_topic_count = 0;
  CommonSettings common;
  wire::AdBannerConfig ad_config = DefaultAdBannerConfig();
  AdRuleSettings ads;
  QuizSettings quiz;
  TeaserSettings teaser;
  SlotSettings slot;
  SignSettings sign;
  std::vector<wire::ShopItemData> shop = DefaultShop();
  RankSettings rank;
  MailSettings mail;
  OfferWallSettings offerwall;
  BattleSettings battle;
  WithdrawSettings withdraw;
  OperatorSettings operator_console;
  DrawSettings draw;
  bool operator==(const GameConfig&) const = default;

  static wire::AdBannerConfig DefaultAdBannerConfig();
  static std::vector<wire::ShopItemData> DefaultShop();
};
PELLUMO_WIRE_RECORD(GameConfig, server, keys, day_offset_minutes, player, energy, rate, open_withdraw,
                    dollar_win_status, show_ad_by_day, max_topic_count, common, ad_config, ads, quiz, teaser, slot, sign,
                    shop, rank, mail, offerwall, battle, withdraw, operator_console, draw);

struct ConfigLoad {
  bool ok = false;
  GameConfig config;
  std::string error;
};

// Parses `text` over the defaults and checks it (list sizes, positive weights, …). A key that no
// setting has is refused with its path, so a misspelt setting does not go unnoticed.
ConfigLoad ParseGameConfig(const std::string& text);

// Reads and parses a file; an empty path gives the defaults.
ConfigLoad LoadGameConfig(const std::string& path);

// "" when the configuration is usable, else what is wrong with it.
std::string ValidateGameConfig(const GameConfig& config);

}  // namespace pellumo::server
