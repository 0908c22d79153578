/*
 * Hands out the one shared GamesManager, held by SingletonInstance.
 */
#include "core/boot/GamesManager.h"

#include "core/boot/SingletonInstance.h"

namespace pellumo {

GamesManager& GamesManager::Instance() { return SingletonInstance<GamesManager>::Instance(); }

}  // namespace pellumo
