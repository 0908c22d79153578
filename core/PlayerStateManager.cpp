/*
 * Hands out the one shared PlayerStateManager, which SingletonInstance creates on first access.
 */
#include "core/PlayerStateManager.h"

#include "core/SingletonInstance.h"

namespace pellumo {

PlayerStateManager& PlayerStateManager::Instance() { return SingletonInstance<PlayerStateManager>::Instance(); }

void PlayerStateManager::Setup() {}

}  // namespace pellumo
