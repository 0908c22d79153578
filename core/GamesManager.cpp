/*
 * Hands out the one shared GamesManager, held by SingletonInstance.
 */
#include "core/GamesManager.h"

#include "core/SingletonInstance.h"

namespace pellumo {

GamesManager& GamesManager::Instance() { return SingletonInstance<GamesManager>::Instance(); }

}  // namespace pellumo
