/*
 * Lets the player pick a gold match by its fee. OnShow fills the entries from the AdBannerConfig,
 * and OnSceneClick turns the tapped entry back into a config index and starts the match through
 * BattleController.
 */
#include "modes/battle/BattleChooseGoldScenePanel.h"

#include <string>

#include "core/hostcalls/AnalyticsEnums.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "modes/battle/BattleController.h"
#include "protocol/HttpManager.h"

namespace pellumo {

void BattleChooseGoldScenePanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  closeBtn_ = Part<engine::Button>("baseUI/CloseBtn");
  for (int i = 0; i < 3; ++i) {
    // Entry names count from 1 and the arrays from 0, so scene1 is stored at index 0.
    const std::string entry = "baseUI/Content/scene" + std::to_string(i + 1);
    scenes_[static_cast<size_t>(i)] = Part<engine::Button>(entry);
    prices_[static_cast<size_t>(i)] = Part<engine::Text>(entry + "/Stake/Price");
  }
}

void BattleChooseGoldScenePanel::OnShow() {
  AppModule::OnShow();
  listeners.OnClick(closeBtn_, [this] { Hide(); });
  const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
  for (size_t i = 0; i < scenes_.size(); ++i) {
    // Entries beyond the config's list are hidden: two gold scenes hide scene3, and no config
    // hides all three.
    const bool offered = config && i < config->gold_scenes.size();
    if (prices_[i]) prices_[i]->SetText(offered ? std::to_string(config->gold_scenes[i].gold) : "");
    if (scenes_[i]) scenes_[i]->node()->SetActive(offered);
    engine::Button* entry = scenes_[i];
    listeners.OnClick(entry, [this, entry] { OnSceneClick(entry); });
  }
}

void BattleChooseGoldScenePanel::OnSceneClick(engine::Button* entry) {
  const std::string& name = entry->node()->name();
  // "scene2" gives '2' - '0' = 2; a name too short for a digit gives 0, which is refused below.
  const int n = name.size() > 5 ? name[5] - '0' : 0;
  const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
  // The config is fetched again, so the number is checked against the list as it stands at the
  // tap.
  if (!config || n < 1 || n > static_cast<int>(config->gold_scenes.size())) return;
  NativeCallUtil::Instance().ReportEvent(Category::PkGame, EventName::ga_pkgame_goldpk, ReportEventType::tab, n);
  Hide();
  BattleController::Instance().StartMatch(config->gold_scenes[static_cast<size_t>(n - 1)].scene_type);
}

}  // namespace pellumo
