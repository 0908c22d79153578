// The client as the battle tests run it: the whole game headless against the real game server
// (BATTLE_MATCH and the rest) with its battle socket pointed at a scripted battle server, so each
// test makes the battle server's moves itself and reads what the client sent.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ScriptedBattleServer.h"
#include "core/panels/ModuleType.h"
#include "engine/testing/TestDriver.h"
#include "protocol/HttpManager.h"
#include "protocol/wire/BattleRecords.h"
#include "server/EmbeddedServer.h"
#include "tests/support/TcpRelay.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClient.h"

namespace pellumo {
class BattlePanel;
}

namespace battletest {

// How the client reaches the scripted battle server.
struct SocketRoute {
  bool viaRelay = false;  // through a relay the test can cut
  bool recovery = true;   // the battle server recovers dropped sessions
};

class BattleClientFixture : public ::testing::Test {
 protected:
  static constexpr const char* kRoom = "room-1";
  static constexpr const char* kOpponent = "opponent-public-id";
  static constexpr const char* kBattle = "Main/UICanvas/BattlePanel";

  void TearDown() override;

  // Starts the game server with `ad` merged over its ad_config (the rules the client reads) and
  // `rules` over the rest, the scripted battle server, and the client, and runs the server chain.
  void Boot(const nlohmann::json& ad = nlohmann::json::object(), SocketRoute socket = {},
            const nlohmann::json& rules = nlohmann::json::object());

  // A free match from the controller: BATTLE_MATCH, the socket and "matching".
  void Match();
  // "matchOver" with the player and an opponent (a robot of `robotLevel`, 0 for a person); the
  // ready screen runs its 3 s entrance and sends "readyToGo" 0.
  void Seat(int robotLevel = 0);
  // "sendQuestion" `index` with a question of four choices (values 1 to 4, `answer` right), then
  // runs until its answers open.
  pellumo::wire::QuizTopic Ask(int index, int difficulty = 1, int answer = 2, bool waitOpen = true);
  // "answerResult" for the player (or the opponent).
  void Result(bool self, int scores, int choice, int end, int add = 0);

  void WaitFor(const std::function<bool()>& done, const char* what, double realSeconds = 20);
  // Runs until the client has sent `n` events named `event`.
  void WaitSent(const std::string& event, int n, double realSeconds = 20);
  void Tap(const std::string& path);
  bool Shown(pellumo::ModuleType type) const;
  std::string ChoicePath(int value) const;
  double Now() const;  // the client's clock, in seconds

  pellumo::BattlePanel* Battle() const;
  pellumo::HttpManager& http() { return pellumo::HttpManager::Instance(); }
  const std::string& sid() const { return sid_; }

  testsupport::TempDir dir_;
  std::unique_ptr<ScriptedBattleServer> battle_;
  std::unique_ptr<testsupport::TcpRelay> relay_;
  std::unique_ptr<pellumo::server::EmbeddedServer> server_;
  testsupport::TestClient client_;
  engine::TestDriver* driver_ = nullptr;
  std::string sid_;
};

}  // namespace battletest
