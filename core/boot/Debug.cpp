/*
 * Passes log lines to the engine's log after testing one shared switch on each call.
 */
#include "core/boot/Debug.h"

#include "core/boot/GamesManager.h"
#include "core/boot/Main.h"
#include "engine/base/Log.h"

namespace pellumo {

// Main::IsDebug is false until Main::Start has asked the host; before that only IsOpenLog lets
// lines through.
bool Debug::Enabled() { return Main::IsDebug() || GamesManager::Instance().IsOpenLog; }

void Debug::Log(std::string_view msg) {
  if (Enabled()) engine::Log::Info(msg);
}

void Debug::LogWarning(std::string_view msg) {
  if (Enabled()) engine::Log::Warning(msg);
}

void Debug::LogError(std::string_view msg) {
  if (Enabled()) engine::Log::Error(msg);
}

}  // namespace pellumo
