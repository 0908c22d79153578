// Battles through the real server: quick battle timings (one countdown second is 40 ms), a
// session from BATTLE_MATCH, and a battle client on our Socket.IO client that records every
// event it receives.
#pragma once

#include "ServerFixture.h"
#include "engine/net/SocketIoClient.h"
#include "protocol/wire/BattleRecords.h"

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>

namespace pellumo::server::test {

using namespace std::chrono_literals;

// The test rules with battle times short enough for tests: 3 questions of 10 countdown seconds
// of 40 ms after a 1 s intro, doubled from question 2; a robot after 2 s of waiting.
GameConfig BattleConfig();

// A session id from BATTLE_MATCH (fails the test when the command is refused).
std::string MatchSession(Player& player, int scene = 0);

// One side of a battle on our client. With `matchOnOpen` it sends "matching" on its first
// "open", as the game does.
class BattleClient {
 public:
  BattleClient(unsigned short port, std::string session, bool matchOnOpen = true,
               std::chrono::milliseconds reconnectionDelay = 100ms);
  // The same with the client's options given (a wss:// URL and its trusted certificate, say).
  BattleClient(engine::net::SocketIoClientOptions options, std::string session, bool matchOnOpen = true);

  engine::net::SocketIoClient& client() { return client_; }
  const std::string& session() const { return session_; }
  const std::string& room() const { return room_; }

  // The next event named `name` that no earlier call returned, waiting up to `timeout`.
  std::optional<wire::Json> Next(const std::string& name, std::chrono::milliseconds timeout = 5s);
  // Delivers what arrives within `window` and returns how many `name` events arrived in all.
  int CountAfter(const std::string& name, std::chrono::milliseconds window);

  void Emit(const std::string& event, const wire::Json& payload) { client_.Emit(event, payload); }
  void Match();
  void Ready(int index);
  void Answer(int questionId, int value, int type = 0, const std::string& asSession = "");
  void Abandon();

 private:
  engine::net::SocketIoClient client_;
  std::string session_;
  std::string room_;
  bool matchOnOpen_;
  bool opened_ = false;
  std::deque<std::pair<std::string, wire::Json>> seen_;
  std::map<std::string, int> returned_;
};

// The seat of `room_info` whose id is not `own`: what a client knows of its opponent.
wire::Json Opponent(const wire::Json& matchOver, const std::string& own);

}  // namespace pellumo::server::test
