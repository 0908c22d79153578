// The client as the quiz tests run it: the whole game booted headless, with the desktop host and
// its ad stand-ins (short videos and interstitials that close by themselves), and the real game
// server in-process on loopback, sharing the user data directory and its keys as the embedded
// default does. Boot runs the server chain, so the
// caches hold the player's configuration and the advertising configuration.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/panels/ModuleType.h"
#include "engine/runtime/Engine.h"
#include "engine/testing/TestDriver.h"
#include "protocol/HttpManager.h"
#include "protocol/wire/WireRecord.h"
#include "server/EmbeddedServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClient.h"

namespace pellumo {
class DesktopHost;
class QuizPanelV_1_1_1;
}  // namespace pellumo

namespace quiztest {

using pellumo::wire::Json;

class QuizClientFixture : public ::testing::Test {
 protected:
  static constexpr const char* kQuiz = "Main/UICanvas/QuizPanelV_1_1_1";
  static constexpr const char* kResult = "Main/UICanvas/QuizResultPanelV_1_1_1";
  static constexpr const char* kReborn = "Main/UICanvas/RebornPanel";
  static constexpr const char* kAlert = "Main/UICanvas/AlertPanel";

  void SetUp() override;
  void TearDown() override;

  // Starts the server with the test rules changed by `overrides` (merged over them) and the
  // question bank `questions` (empty: the shipped one), then the client, and runs the server
  // chain to its end.
  void Boot(const Json& overrides = Json::object(), const std::filesystem::path& questions = {});

  // ---- Driving ----
  // Runs frames until `done`; fails the test when `realSeconds` of real time ran out first.
  void WaitFor(const std::function<bool()>& done, const char* what, double realSeconds = 20);
  void Tap(const std::string& path);
  bool Visible(pellumo::ModuleType type) const;
  // The text shown by the node at `path`.
  std::string TextOf(const std::string& path);
  // Saves the screen to the build folder's "screenshots/quiz" folder; returns the file.
  std::filesystem::path Screenshot(const std::string& name);

  // The hub's quiz button as the hub runs it: too little energy opens the energy dialog with
  // this same action as its success action, else a game starts. Counts its runs.
  void PressQuizButton();
  int quizButtonRuns_ = 0;

  // ---- The quiz screen ----
  pellumo::QuizPanelV_1_1_1* Quiz() const;
  // Waits until the screen's question is playable (its intro has ended).
  void WaitForReady();
  // The path of the choice showing `value`, and the value of a wrong choice other than those
  // listed (the right answer comes from the question the client was sent).
  std::string ChoicePath(int value) const;
  int WrongValue(std::vector<int> except = {}) const;
  // Taps the choice showing `value`.
  void Pick(int value);
  // Waits for the alert's pop-in, then taps OK or close.
  void TapAlert(bool ok);

  pellumo::HttpManager& http() { return pellumo::HttpManager::Instance(); }
  pellumo::wire::ConfigData& config() { return *http().ConfigData(); }

  // The log lines of the client's requests for `path` ("/game/answer/question") so far.
  int RequestsTo(const std::string& path) const;

  testsupport::TempDir dir_;
  std::unique_ptr<pellumo::server::EmbeddedServer> server_;
  testsupport::TestClient client_;
  pellumo::DesktopHost* host_ = nullptr;
  engine::Engine* engine_ = nullptr;
  engine::TestDriver* driver_ = nullptr;
  std::vector<std::string> logLines_;
};

}  // namespace quiztest
