// Records of AD_CONFIG: the advertising and game-rule configuration the client reads everywhere.
#pragma once

#include "protocol/wire/SendForm.h"

namespace pellumo::wire {

struct AdBannerConfigForm : SendForm {
  int module_id = 4;
  int pkg_ver = 6;
  int file_version = 0;
  bool operator==(const AdBannerConfigForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(AdBannerConfigForm, SendForm, module_id, pkg_ver, file_version);

// An ad-paid reward: the amount range of one view and the views still allowed today.
struct AdReward {
  int max_reward = 0;
  int min_reward = 0;
  int reward_count = 0;
  bool operator==(const AdReward&) const = default;
};
PELLUMO_WIRE_RECORD(AdReward, max_reward, min_reward, reward_count);

struct PlayerNum {
  int max_players = 0;
  int min_players = 0;
  bool operator==(const PlayerNum&) const = default;
};
PELLUMO_WIRE_RECORD(PlayerNum, max_players, min_players);

struct BattleScene {
  int scene_type = 0;
  int gold = 0;
  bool operator==(const BattleScene&) const = default;
};
PELLUMO_WIRE_RECORD(BattleScene, scene_type, gold);

// Robot accuracy in per cent, indexed by difficulty class (0: difficulty 1-2, 1: 3, 2: 4-5).
struct RobotRate_1 {
  std::vector<int> robot_rate_1;
  bool operator==(const RobotRate_1&) const = default;
};
PELLUMO_WIRE_RECORD(RobotRate_1, robot_rate_1);

// Minimum and maximum thinking seconds.
struct RobotThinkTime_2 {
  std::vector<int> robot_think_time_2;
  bool operator==(const RobotThinkTime_2&) const = default;
};
PELLUMO_WIRE_RECORD(RobotThinkTime_2, robot_think_time_2);

// Index 0: thinking range for a right answer; index 1: for a random answer.
struct RobotThinkTime_1 {
  std::vector<RobotThinkTime_2> robot_think_time_1;
  bool operator==(const RobotThinkTime_1&) const = default;
};
PELLUMO_WIRE_RECORD(RobotThinkTime_1, robot_think_time_1);

// The coin amounts printed on a reel's two coin symbols.
struct SlotCoinConfig {
  std::vector<int> number;
  bool operator==(const SlotCoinConfig&) const = default;
};
PELLUMO_WIRE_RECORD(SlotCoinConfig, number);

struct CoinConfig {
  int coin_num = 0;
  std::string cost_num;
  std::string cost_unit;
  std::string product_id;
  bool operator==(const CoinConfig&) const = default;
};
PELLUMO_WIRE_RECORD(CoinConfig, coin_num, cost_num, cost_unit, product_id);

struct AdBannerConfig {
  AdReward ad_reward;
  AdReward ad_prop_reward;
  AdReward ad_energy_reward;
  AdReward not_enough_prop_reward;
  AdReward ad_free_match;
  std::string file_version;
  std::string resource_url;
  int show_ad_num = 3;
  int reward_load_fail = 3;
  int splash_ad_show_gap = 2;
  int init_answer_time = 20;
  int ad_add_answer_time = 15;
  int play_one_use_energy = 0;
  int play_slot_use_energy = 0;
  PlayerNum quizPlayerNum;
  PlayerNum slotsPlayerNum;
  int ad_free_battle_time = 10;
  PlayerNum free_scene_people_count;
  PlayerNum gold_scene_people_count;
  std::vector<BattleScene> gold_scenes;
  std::vector<RobotRate_1> robot_rate;
  std::vector<RobotThinkTime_1> robot_think_time;
  int battle_max_question_num = 0;
  int battle_double_score_min = 0;
  int battle_answer_second = 0;
  int quiz_showad_count = 5;
  int exitgame_showad_count = 1;
  int exitslot_showad_count = 2;
  int lantern_coin_ad_count = 10;
  int energy_coin_ad_count = 10;
  int isOpenCardAd = 1;
  int isOpenIntAd = 1;
  int isOpenExitAd = 0;
  std::string socket_url;
  std::vector<SlotCoinConfig> slotConfig;
  std::vector<int> giftConfig;
  std::vector<std::string> dollarWinTimePerRound;
  std::vector<CoinConfig> coinConfig;
  int teaserTipSpend = 0;
  int teaserPassSpend = 0;
  int teaserAdGap = 0;
  AdReward teaser_gift_lantern;
  int teaserGiftGap = 0;
  int showDollarWin = 0;
  int showAdBanner = 0;
  int showFyberOfferWall = 0;
  bool operator==(const AdBannerConfig&) const = default;
};
PELLUMO_WIRE_RECORD(AdBannerConfig, ad_reward, ad_prop_reward, ad_energy_reward, not_enough_prop_reward,
                    ad_free_match, file_version, resource_url, show_ad_num, reward_load_fail, splash_ad_show_gap,
                    init_answer_time, ad_add_answer_time, play_one_use_energy, play_slot_use_energy,
                    quizPlayerNum, slotsPlayerNum, ad_free_battle_time, free_scene_people_count,
                    gold_scene_people_count, gold_scenes, robot_rate, robot_think_time, battle_max_question_num,
                    battle_double_score_min, battle_answer_second, quiz_showad_count, exitgame_showad_count,
                    exitslot_showad_count, lantern_coin_ad_count, energy_coin_ad_count, isOpenCardAd,
                    isOpenIntAd, isOpenExitAd, socket_url, slotConfig, giftConfig, dollarWinTimePerRound,
                    coinConfig, teaserTipSpend, teaserPassSpend, teaserAdGap, teaser_gift_lantern,
                    teaserGiftGap, showDollarWin, showAdBanner, showFyberOfferWall);

// Rules of the server's that screens show before the player acts (the defaults are the shipped
// rules, for a server that does not send them).
struct AdBannerGameConfig {
  int remove_prop_cost = 1;      // lanterns the quiz's remove-a-wrong-choice prop costs
  int reveal_prop_cost = 3;      // lanterns the quiz's reveal-the-right-choice prop costs
  int slot_double_multiple = 2;  // what the slot prize claimed after the doubling ad is multiplied by
  bool operator==(const AdBannerGameConfig&) const = default;
};
PELLUMO_WIRE_RECORD(AdBannerGameConfig, remove_prop_cost, reveal_prop_cost, slot_double_multiple);

struct AdBannerAppConfig {
  AdBannerConfig app_config;
  AdBannerGameConfig game_config;
  bool operator==(const AdBannerAppConfig&) const = default;
};
PELLUMO_WIRE_RECORD(AdBannerAppConfig, app_config, game_config);

struct AdBannerConfigData {
  int code = 0;
  AdBannerAppConfig data;
  bool operator==(const AdBannerConfigData&) const = default;
};
PELLUMO_WIRE_RECORD(AdBannerConfigData, code, data);

}  // namespace pellumo::wire
