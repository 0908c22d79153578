/*
 * Turns a panel type into its name and back through one table indexed by the enum's number.
 * ToString reads the entry directly and ModuleTypeFromName searches from the front, so the two
 * agree as long as the table keeps the enum's order.
 */
#include "core/panels/ModuleType.h"

#include <array>

namespace pellumo {

namespace {
// Must match ModuleType entry for entry, since position is the only link between them. One name
// too few still compiles and leaves an empty text in the last place.
constexpr std::array<std::string_view, kModuleTypeCount> kNames = {
    "LoginPanel",
    "MainPanel",
    "CashOutPanel",
    "CashOutConfirmPanel",
    "CashOutSuccessPanel",
    "MailPanel",
    "AlertPanel",
    "LoadingPanel",
    "RewardAlertPanel",
    "BannerPanel",
    "CashProgressPanel",
    "GoToScorePanel",
    "SignPanel",
    "SignRewardPanel",
    "QuizStartPanel",
    "QuizPanel",
    "RebornPanel",
    "QuizResultPanel",
    "EnergyAlertPanel",
    "SlotPanel",
    "ReceiveSlotRewardAlertPanel",
    "LeftFloatPanel",
    "QuizHelpPanel",
    "LanternHelpPanel",
    "LanternAlertPanel",
    "RewardAnimationPanel",
    "LoginAlertPanel",
    "BattleStartPanel",
    "ShopPanel",
    "BattleChooseGoldScenePanel",
    "BattleMatchPanel",
    "BattleReadyPanel",
    "BattlePanel",
    "BattleResultPanel",
    "BattleExitConfirmPanel",
    "RankPanel",
    "PkHelpPanel",
    "QuizNextTipPanel",
    "QuizPanelV_1_1_1",
    "QuizResultPanelV_1_1_1",
    "DollarWinPanel",
    "DollarWinBetPanel",
    "DollarWinDetailPanel",
    "DollarWinBetSuccessPanel",
    "DollarWinCoinNotEnoughPanel",
    "DollarWinCashOutConfirmPanel",
    "TeaserPanel",
    "TeaserChooseLevelPanel",
    "TeaserPassPanel",
    "TeaserResultPanel",
    "TeaserGiftPanel",
};
}  // namespace

std::string_view ToString(ModuleType type) {
  int i = static_cast<int>(type);
  // A number outside 0 to 50, possible through a cast, gives "?" instead of a read past the table.
  return i >= 0 && i < kModuleTypeCount ? kNames[static_cast<size_t>(i)] : std::string_view("?");
}

std::optional<ModuleType> ModuleTypeFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<ModuleType>(i);
  // The match is exact and case-sensitive, so "mainpanel" ends here.
  return std::nullopt;
}

}  // namespace pellumo
