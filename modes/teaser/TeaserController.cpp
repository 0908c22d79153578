/*
 * Moves the player through the levels by turning panel requests into server commands and the
 * answers into panel changes. Claiming a reward, skipping and buying a tip each send a request and
 * return; OnServerReturn later continues with the matching step. The current level, its record and
 * the flags are shared between the request and its answer, so they must still describe the same
 * level when the answer arrives. Moving on ends in ChooseLevel, which handles the end of the
 * ladder.
 */
#include "modes/teaser/TeaserController.h"

#include "core/boot/SingletonInstance.h"
#include "core/bus/EventDispatcher.h"
#include "core/bus/ServerReturn.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/AlertData.h"
#include "core/panels/ModuleManager.h"
#include "core/state/ConfigManager.h"
#include "core/state/PlayerStateManager.h"
#include "core/util/Constant.h"
#include "protocol/HttpManager.h"
#include "protocol/RewardTypes.h"

namespace pellumo {

TeaserController& TeaserController::Instance() { return SingletonInstance<TeaserController>::Instance(); }

TeaserController::TeaserController() {
  // The dispatcher it listens on is made first, so that it outlives the controller when the
  // single instances are cleared (newest first).
  listeners_.Listen(HttpManager::Instance(), EventType::SERVER_RETURN,
                    EventListener::Of(this, &TeaserController::OnServerReturn));
}

void TeaserController::ChooseLevel(int newLevel) {
  ModuleManager& modules = ModuleManager::Instance();
  // Returns before any state changes: after level 100, a call with 101 leaves `level` at 100 and
  // shows the list with the alert on top.
  if (newLevel > kLastLevel) {
    modules.Hide(ModuleType::TeaserPanel);
    modules.Show(ModuleType::TeaserChooseLevelPanel);
    modules.Show(ModuleType::AlertPanel, std::string(Constant::TEASER_OVER));
    return;
  }
  // The state is filled before the panel is told, so a listener or a newly shown panel can already
  // read the new level's record through the getters.
  isGetTip = false;
  level = newLevel;
  const LevelConfig* record = ConfigManager::Instance().GetLevelConfig(newLevel);
  currentLevelConfig = record ? *record : LevelConfig{};
  // A panel already on screen gets an event to swap its level; otherwise showing it passes the
  // level as the argument.
  if (modules.ModuleIsShow(ModuleType::TeaserPanel)) {
    GlobalDispatcher::Instance().DispatchEvent(EventType::TEASER_CHOOSE_LEVEL, newLevel);
  } else {
    modules.Show(ModuleType::TeaserPanel, newLevel);
  }
}

void TeaserController::NextLevel(bool is_double, bool receive) {
  // Stored before the request because NextLevelCallback reads it once the answer is in, to decide
  // whether this completion counts towards the gift.
  isReceive = receive;
  if (!receive) {
    ChooseLevel(level + 1);
    return;
  }
  HttpManager::Instance().RequestTeaserReceiveReward(level, is_double ? 1 : 0);
}

// Must run while `level` is still the finished level, since it opens `level + 1` itself.
void TeaserController::NextLevelCallback() {
  PlayerStateManager& state = PlayerStateManager::Instance();
  state.SetPlayTeaserAdShowGap(state.PlayTeaserAdShowGap() + 1);
  ModuleManager::Instance().Hide(ModuleType::TeaserResultPanel);
  ChooseLevel(level + 1);
  if (!isReceive) return;
  ++giftLevel;
  const wire::AdBannerConfig* ads = HttpManager::Instance().AdBannerConfig();
  const int gap = ads ? ads->teaserGiftGap : 0;
  // With a gap of 3 the dialog opens when giftLevel reaches 3, 6, 9 and so on. A gap of 0, or no
  // ad config, turns it off and also keeps the modulo from dividing by zero. It is shown after
  // ChooseLevel, once the next level has been requested.
  if (gap > 0 && giftLevel % gap == 0) ModuleManager::Instance().Show(ModuleType::TeaserGiftPanel);
}

void TeaserController::OpenTipPanel() {
  if (isGetTip) {
    OpenTipPanelCallback();
    return;
  }
  // Set now: a tip whose answer fails is still shown for free on the next tap of this level.
  isGetTip = true;
  HttpManager::Instance().RequestTeaserGetTip();
}

void TeaserController::OpenTipPanelCallback() {
  NativeCallUtil::Instance().ReportEvent(Category::funnyquiz, EventName::ga_game_tipsanwser_click, ReportEventType::tab);
  ModuleManager::Instance().Show(ModuleType::AlertPanel, AlertData{"Tips", GetLevelTips(), nullptr, nullptr});
}

void TeaserController::PassLevel() { HttpManager::Instance().RequestTeaserPass(level); }

void TeaserController::OnServerReturn(const BaseEvent& evt) {
  const auto* answer = evt.Get<ServerReturn>();
  // Failed answers are dropped here, so none of the steps below runs for them and the player stays
  // on the current level.
  if (!answer || !answer->isSuccess) return;
  switch (answer->cmdEnum) {
    case CmdEnum::TEASER_RECEIVE_REWARD:
      ModuleManager::Instance().Show(ModuleType::RewardAnimationPanel, RewardAnimationType::COIN);
      NextLevelCallback();
      break;
    case CmdEnum::TEASER_PASS:
      NativeCallUtil::Instance().ReportEvent(Category::funnyquiz, EventName::ga_game_tickanwser_click,
                                             ReportEventType::tab);
      // A skip passes receive as false, so it goes straight to the next level without claiming a
      // reward or advancing giftLevel.
      NextLevel(false, false);
      ModuleManager::Instance().Hide(ModuleType::TeaserPassPanel);
      break;
    case CmdEnum::TEASER_GET_TIP:
      OpenTipPanelCallback();
      break;
    default:
      break;
  }
}

}  // namespace pellumo
