#pragma once

#include "app/tour/Tour.h"
#include "core/panels/ModuleManager.h"

// The areas' tour steps (one file each), walked by Tour::Steps in this order.
namespace pellumo::tour {

inline bool Shown(ModuleType type) { return ModuleManager::Instance().ModuleIsShow(type); }

engine::Status StartupSteps(Tour& t);
engine::Status HubSteps(Tour& t);
engine::Status ShopSteps(Tour& t);
engine::Status DialogSteps(Tour& t);
engine::Status QuizSteps(Tour& t);
engine::Status TopUpSteps(Tour& t);
engine::Status AdSteps(Tour& t);
engine::Status SignInSteps(Tour& t);
engine::Status SlotSteps(Tour& t);
engine::Status CashOutSteps(Tour& t);
engine::Status MenuMailSteps(Tour& t);
engine::Status DrawSteps(Tour& t);
engine::Status TeaserSteps(Tour& t);
engine::Status BattleSteps(Tour& t);

}  // namespace pellumo::tour
