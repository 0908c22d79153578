/*
 * Shows the scrollable list of levels and takes the hub's card ad off the screen while the player
 * picks one. OnAwake finds the parts and installs the callback that fills a tile; OnShow then
 * sizes the list from the config and scrolls it to the player's progress.
 */
#include "modes/teaser/TeaserChooseLevelPanel.h"

#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/ModuleManager.h"
#include "core/state/ConfigManager.h"
#include "core/widgets/RecyclingListView.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "modes/teaser/TeaserLevelItem.h"
#include "protocol/HttpManager.h"

namespace pellumo {

void TeaserChooseLevelPanel::OnAwake() {
  AppModule::OnAwake();
  list_ = Part<RecyclingListView>("levelGroup/Scroll View/Viewport");
  closeBtn_ = Part<engine::Button>("closeBtn");
  if (list_) {
    list_->onInitializeItem = [](engine::Node* item, int index) {
      auto* tile = item->GetComponent<TeaserLevelItem>();
      // List entries count from 0 and level records from 1, so entry 0 shows level 1. Without a
      // record the tile keeps what it showed before.
      const LevelConfig* record = ConfigManager::Instance().GetLevelConfig(index + 1);
      if (tile && record) tile->SetInfo(*record);
    };
  }
}

void TeaserChooseLevelPanel::OnShow() {
  AppModule::OnShow();
  if (list_) {
    list_->Init(static_cast<int>(ConfigManager::Instance().levelCount()));
    const wire::ConfigData* config = HttpManager::Instance().ConfigData();
    // With teaser_level 4, entry 4 is level 5; without server config the list opens at the top.
    list_->SetCurrentIndex(config ? config->teaser_level : 0);
  }
  listeners.OnClick(closeBtn_, [this] { OnCloseClick(); });
  NativeCallUtil::Instance().ReportEvent(Category::funnyquiz, EventName::ga_game_guanqia_impression, ReportEventType::pv);
  AdMananger::Instance().HideAd(AdName::PellumoGame_Homepage, AdType::main_card);
}

void TeaserChooseLevelPanel::OnCloseClick() {
  Hide();
  AdMananger::Instance().ShowAd(AdName::PellumoGame_Homepage, AdType::main_card, false, false);
}

}  // namespace pellumo
