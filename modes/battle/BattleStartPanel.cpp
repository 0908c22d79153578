/*
 * Draws the battle start screen from the configs cached in HttpManager and offers two ways into a
 * match. The free one goes from OnWatchClick, which checks the views left and asks for the reward
 * ad, through the ad's display event to OnAdDisplaySuccess, which lowers the cached count and
 * calls StartMatch(0). The gold one only opens the panel where the scene is chosen. The screen
 * also swaps the homepage ad card for its own on show, and removes its own on hide.
 */
#include "modes/battle/BattleStartPanel.h"

#include "core/hostcalls/AnalyticsEnums.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/ModuleManager.h"
#include "core/panels/PopMessageUtil.h"
#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "engine/render/Text.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "modes/battle/BattleController.h"
#include "modes/battle/DanComponent.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {

// A whole number from the range's minimum (included) to its maximum (excluded).
std::string PlayerCount(const wire::PlayerNum& range) {
  // A range with no width, or with its maximum below its minimum, gives the minimum without a
  // random draw: 50 to 50 reads "50 players".
  const int n = range.max_players > range.min_players
                    ? CommonUtil::GetRandomNum(range.min_players, range.max_players, false)
                    : range.min_players;
  return std::to_string(n) + " players";
}

}  // namespace

void BattleStartPanel::OnAwake() {
  AppModule::OnAwake();
  closeBtn_ = Part<engine::Button>("Header/CloseBtn");
  helpBtn_ = Part<engine::Button>("Header/HelpBtn");
  rankBtn_ = Part<engine::Button>("RankCard/RankBtn");
  dan_ = Part<DanComponent>("RankCard/Dan");
  watchBtn_ = Part<engine::Button>("FreeCard");
  counterText_ = Part<engine::Text>("FreeCard/Counter");
  freePlayersText_ = Part<engine::Text>("FreeCard/Players");
  matchBtn_ = Part<engine::Button>("GoldCard");
  goldPlayersText_ = Part<engine::Text>("GoldCard/Players");
}

void BattleStartPanel::OnShow() {
  AppModule::OnShow();
  NativeCallUtil::Instance().ReportEvent(Category::PkGame, EventName::ga_pv, ReportEventType::pv);
  Render();
  listeners.OnClick(helpBtn_, [] { ModuleManager::Instance().Show(ModuleType::PkHelpPanel); });
  listeners.OnClick(closeBtn_, [this] { OnCloseClick(); });
  listeners.OnClick(rankBtn_, [] { ModuleManager::Instance().Show(ModuleType::RankPanel, {}, true); });
  listeners.OnClick(watchBtn_, [this] { OnWatchClick(); });
  listeners.OnClick(matchBtn_, [this] { OnMatchClick(); });
  AdMananger& ads = AdMananger::Instance();
  listeners.Listen(ads, EventType::AD_DISPLAY_SUCCESS, EventListener::Of(this, &BattleStartPanel::OnAdDisplaySuccess));
  ads.HideAd(AdName::PellumoGame_Homepage, AdType::main_card);
  ads.ShowAd(AdName::PellumoGame_fightnative, AdType::pkhome_card, false, false);
}

void BattleStartPanel::OnHide() {
  AppModule::OnHide();
  AdMananger::Instance().HideAd(AdName::PellumoGame_fightnative, AdType::pkhome_card);
}

void BattleStartPanel::Render() {
  HttpManager& http = HttpManager::Instance();
  RenderCounter();
  // New numbers are drawn at each render. Without a config the strings from the last render stay,
  // and they are empty before the first.
  if (const wire::AdBannerConfig* config = http.AdBannerConfig()) {
    freePlayers_ = PlayerCount(config->free_scene_people_count);
    goldPlayers_ = PlayerCount(config->gold_scene_people_count);
  }
  if (freePlayersText_) freePlayersText_->SetText(freePlayers_);
  if (goldPlayersText_) goldPlayersText_->SetText(goldPlayers_);
  // The one-argument render shows the rank at once and sends no SHOW_BATTLE_RESULT_BUTTON.
  if (const wire::ConfigData* player = http.ConfigData(); player && dan_) dan_->RenderDisplay(player->dan);
}

void BattleStartPanel::RenderCounter() {
  const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
  if (!counterText_ || !config) return;
  // With 3 views left of 5 this reads "(3/5)".
  counterText_->SetText("(" + std::to_string(config->ad_free_match.reward_count) + "/" +
                        std::to_string(config->ad_free_battle_time) + ")");
}

void BattleStartPanel::OnWatchClick() {
  const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
  // A missing config counts as no views left: the player gets the warning and no ad is requested.
  if (!config || config->ad_free_match.reward_count <= 0) {
    PopMessageUtil::Instance().ShowSimpleItem(Constant::BATTLE_NO_AD_TIMES, POPTYPE::warning, 1.5f);
    return;
  }
  NativeCallUtil::Instance().ReportEvent(Category::PkGame, EventName::ga_pkgame_adspk, ReportEventType::tab);
  AdMananger::Instance().ShowAd(AdName::PellumoGame_fightReward, AdType::reward, true, true);
}

void BattleStartPanel::OnAdDisplaySuccess(const BaseEvent& evt) {
  // The listener is on AdMananger as a whole, so events of other placements must be dropped here,
  // or they would use up a free match.
  if (!AdMananger::IsPlacement(evt, AdName::PellumoGame_fightReward)) return;
  // Changes the shared cached config itself, so both RenderCounter below and the next check in
  // OnWatchClick see the lower count.
  if (wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig()) config->ad_free_match.reward_count -= 1;
  RenderCounter();
  BattleController::Instance().StartMatch(0);
}

void BattleStartPanel::OnMatchClick() { ModuleManager::Instance().Show(ModuleType::BattleChooseGoldScenePanel); }

void BattleStartPanel::OnCloseClick() {
  // The homepage card is brought back here and not in OnHide, so hiding the panel by another route
  // does not show it.
  Hide();
  AdMananger::Instance().ShowAd(AdName::PellumoGame_Homepage, AdType::main_card, false, false);
}

}  // namespace pellumo
