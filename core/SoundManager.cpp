/*
 * Hands out the one shared SoundManager by delegating its creation to SingletonInstance.
 */
#include "core/SoundManager.h"

#include "core/SingletonInstance.h"

namespace pellumo {

SoundManager& SoundManager::Instance() { return SingletonInstance<SoundManager>::Instance(); }

void SoundManager::Setup() {}

}  // namespace pellumo
