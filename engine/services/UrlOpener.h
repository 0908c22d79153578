#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/context/EngineContext.h"

namespace engine {

// Hands web and mail addresses to the desktop's opener (xdg-open), or, in headless runs and
// tests, only records them. Only http:, https: and mailto: addresses are accepted: the
// addresses come partly from the server, and an opener would also launch local files or
// other registered programs. The address is passed as one argument, never through a shell.
// The engine's opener (EngineContext::Get().System<UrlOpener>()) records when the engine is headless.
class UrlOpener final : public EngineSystem {
 public:
  enum class Mode { Launch, Record };

  explicit UrlOpener(Mode mode) : mode_(mode) {}
  explicit UrlOpener(EngineContext& engine) : mode_(engine.headless() ? Mode::Record : Mode::Launch) {}
  ~UrlOpener() override;
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;

  // True when the address was accepted (and, when launching, the opener was started).
  bool Open(std::string_view url);

  Mode GetMode() const { return mode_; }
  // Every accepted address, oldest first, in both modes.
  const std::vector<std::string>& Opened() const { return opened_; }

  static bool IsAllowed(std::string_view url);

 private:
  void Reap();

  Mode mode_;
  std::vector<std::string> opened_;
  std::vector<pid_t> children_;  // openers still running, collected without waiting
};

}  // namespace engine
