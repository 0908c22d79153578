#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/state/AppSettings.h"
#include "core/state/PlatformServices.h"
#include "core/boot/SingletonInstance.h"
#include "engine/runtime/Engine.h"
#include "tests/support/TempDir.h"

namespace hosttest {

// Sets an environment variable for the life of the object and puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A headless engine (for the platform services the host uses) on an empty user data directory,
// with the key variables cleared so that nothing from the machine leaks in.
class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    pellumo::ResetSingletons();
    pellumo::PlatformServices::options() = {};
    pellumo::PlatformServices::options().dataDir = dir_.Path();
    engine::Engine::Options o;
    o.headless = true;
    auto made = engine::Engine::Create(o);
    ASSERT_TRUE(made) << made.error().message;
    engine_ = std::move(made).value();
  }
  void TearDown() override {
    engine_.reset();
    pellumo::ResetSingletons();
    pellumo::PlatformServices::options() = {};
  }

  const std::filesystem::path& DataDir() const { return dir_.Path(); }

  testsupport::TempDir dir_;
  ScopedEnv noBodyKey_{"PELLUMO_BODY_KEY", nullptr};
  ScopedEnv noTkKey_{"PELLUMO_TK_KEY", nullptr};
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace hosttest
