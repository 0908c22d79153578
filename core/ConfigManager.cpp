/*
 * Hands out the one shared ConfigManager by delegating its creation to SingletonInstance.
 */
#include "core/ConfigManager.h"

#include "core/SingletonInstance.h"

namespace pellumo {

ConfigManager& ConfigManager::Instance() { return SingletonInstance<ConfigManager>::Instance(); }

void ConfigManager::Setup() {}

}  // namespace pellumo
