/*
 * Numbers the panels from 0 without gaps, so that a value can serve both as an index into the name
 * table and as a key in ModuleManager's maps. The two conversion functions answer unknown input
 * with a placeholder or an empty optional.
 */
#pragma once

#include <optional>
#include <string_view>

namespace pellumo {

// Every screen and dialog, numbered in this order. A panel's template is "UI/" + the member's
// name, and its class is registered under the member.
enum class ModuleType : int {
  LoginPanel = 0,
  MainPanel,
  CashOutPanel,
  CashOutConfirmPanel,
  CashOutSuccessPanel,
  MailPanel,
  AlertPanel,
  LoadingPanel,
  RewardAlertPanel,
  BannerPanel,
  CashProgressPanel,  // 10
  GoToScorePanel,
  SignPanel,
  SignRewardPanel,
  QuizStartPanel,
  QuizPanel,
  RebornPanel,
  QuizResultPanel,
  EnergyAlertPanel,
  SlotPanel,
  ReceiveSlotRewardAlertPanel,  // 20
  LeftFloatPanel,
  QuizHelpPanel,
  LanternHelpPanel,
  LanternAlertPanel,
  RewardAnimationPanel,
  LoginAlertPanel,
  BattleStartPanel,
  ShopPanel,
  BattleChooseGoldScenePanel,
  BattleMatchPanel,  // 30
  BattleReadyPanel,
  BattlePanel,
  BattleResultPanel,
  BattleExitConfirmPanel,
  RankPanel,
  PkHelpPanel,
  QuizNextTipPanel,
  QuizPanelV_1_1_1,
  QuizResultPanelV_1_1_1,
  DollarWinPanel,  // 40
  DollarWinBetPanel,
  DollarWinDetailPanel,
  DollarWinBetSuccessPanel,
  DollarWinCoinNotEnoughPanel,
  DollarWinCashOutConfirmPanel,
  TeaserPanel,
  TeaserChooseLevelPanel,
  TeaserPassPanel,
  TeaserResultPanel,
  TeaserGiftPanel,  // 50
};

// The last member's number plus one: TeaserGiftPanel is 50, hence 51. A member added at the end
// must raise it, or ToString answers "?" for it.
inline constexpr int kModuleTypeCount = 51;

std::string_view ToString(ModuleType type);
std::optional<ModuleType> ModuleTypeFromName(std::string_view name);

}  // namespace pellumo
