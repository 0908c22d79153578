// Test support: a headless engine for the client-side test programs.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/runtime/Engine.h"
#include "engine/base/Result.h"
#include "engine/resources/Resources.h"

namespace testsupport {

// A headless engine whose resources come from `testData` first (its templates stand in for the
// game's), then from the game's own folders.
inline engine::Result<std::unique_ptr<engine::Engine>> MakeHeadlessEngine(const std::filesystem::path& testData) {
  engine::Engine::Options o;
  o.headless = true;
  o.resourceRoots = {testData};
  for (auto& r : engine::Resources::DefaultRoots()) o.resourceRoots.push_back(r);
  return engine::Engine::Create(o);
}

}  // namespace testsupport
