#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Result.h"

namespace engine {
class TestDriver;
}

namespace pellumo {

class GameApp;

// The tour: visits every screen of the game against a real server, headless, and writes one PNG
// per screen plus index.json, a list of {"panel": <ModuleType member or a state name>, "file":
// <png name>}. Each area of the game contributes steps that reach its screens through the real
// input path (taps by node path) and take the pictures.
class Tour {
 public:
  Tour(GameApp& app, engine::TestDriver& driver, std::filesystem::path dir);

  // Saves the current frame as <name>.png and records it under `panel`.
  engine::Status Shot(const std::string& panel, const std::string& name = "");
  // Runs frames until `done` or a real-time cap (requests in flight count as busy).
  bool WaitFor(const std::function<bool()>& done, double realSecondsCap = 20);
  // Runs `seconds` of virtual time.
  void Run(float seconds);
  // Writes index.json.
  engine::Status WriteIndex() const;

  GameApp& app() { return app_; }
  engine::TestDriver& driver() { return driver_; }

  // The embedded server's clock runs `offset` seconds ahead of the system's; moving it on lets
  // the dollar draw's periods close and be drawn without waiting. False (and nothing moved)
  // when the tour talks to a server of its own.
  void SetServerClockOffset(std::shared_ptr<std::atomic<std::int64_t>> offset) { serverOffset_ = std::move(offset); }
  bool AdvanceServerClock(std::int64_t seconds);

  using Step = std::function<engine::Status(Tour&)>;
  struct NamedStep {
    std::string name;
    Step step;
  };
  // Every area's steps, in the order the tour walks them.
  static std::vector<NamedStep> Steps();

 private:
  GameApp& app_;
  engine::TestDriver& driver_;
  std::filesystem::path dir_;
  std::shared_ptr<std::atomic<std::int64_t>> serverOffset_;
  struct Entry {
    std::string panel;
    std::string file;
  };
  std::vector<Entry> index_;
};

// Boots the game headless (embedded server unless `serverUrl`) on `dataDir`, or on a fresh
// temporary folder (removed afterwards) when it is empty, walks every step and writes the
// pictures into `dir`. The steps cope with a returning player (today's sign-in claimed, the
// day's ad spins used, too little energy). Returns the process exit code; a failed step is
// reported and the tour goes on with the next one.
int RunTour(const std::filesystem::path& dir, const std::string& serverUrl, const std::filesystem::path& dataDir);

}  // namespace pellumo
