#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/net/Json.h"

namespace engine::net {
class SocketIoClient;
}

namespace pellumo {

// The Socket.IO connection of one battle: opened by Connect after BATTLE_MATCH, closed after the
// battle result or a failure. It turns the client's calls into events with one JSON object (keys
// in a fixed order, decimal text for "choice_value") and hands each server event, decoded into
// its record, to BattleController. It holds no battle rules.
//
// Every callback runs on the main thread: the client is polled from Main's update list every
// frame while a connection is held.
//
// Connection trouble:
//   - The match request ("matching") goes out on the first "open" that has a session id; a later
//     "open" sends nothing when the server recovered the session (its missed events follow), and
//     sends "matching" again when it did not, which gives the seat back to this socket.
//   - A lost connection is given one automatic reconnection (after `reconnectionDelay`); a
//     failed attempt (the first connection, or that reconnection), or the server closing the
//     session, closes the session and one frame later shows the network alert, whose buttons
//     take the player back to the hub (NETWORK_ERROR).
//   - Emits while no connection is held (after Close, or while reconnecting) are dropped.
class SocketManager {
 public:
  struct Options {
    std::chrono::milliseconds reconnectionDelay{5000};
    std::chrono::milliseconds connectTimeout{20000};
  };
  // The session's client settings; a single instance that ResetSingletons clears, so tests may
  // shorten them between boot and start.
  static Options& options();

  static SocketManager& Instance();
  // True while some session holds a connection (without making the single instance): tests and
  // the tour let real time pass then, as the server's clock does.
  static bool AnyLive();

  SocketManager();
  ~SocketManager();
  SocketManager(const SocketManager&) = delete;
  SocketManager& operator=(const SocketManager&) = delete;

  // Opens a new connection to AdBannerConfig.socket_url (the game server's own URL when it is
  // empty), closing any earlier one first.
  void Connect();
  // Closes the connection once; later calls do nothing.
  void Close();

  void EmitToMatch(const std::string& sid);
  void EmitToReady(const std::string& sid, const std::string& rid, int topicIndex);
  void EmitToSendAnswer(const std::string& sid, const std::string& rid, int qid, int type, int value);
  void EmitToAbandonBattle(const std::string& sid, const std::string& rid);

  bool IsLive() const { return socket_ != nullptr; }
  // A connection is held and open now (not between a loss and the reconnection).
  bool Connected() const { return socket_ != nullptr && connected_; }

  // The payload of the last emit (kept between emits, as the session refills it each time).
  engine::net::Json dir = engine::net::Json::object();
  bool isFirst = false;  // from Connect until the first usable "open" sent the match request
  bool isClose = true;   // Close has run for the current connection

 private:
  void Subscribe();
  void Emit(const char* event);
  void OnOpen(const engine::net::Json& payload);
  void OnError(const engine::net::Json& payload);
  void OnClose(const engine::net::Json& payload);
  void OnMatchOver(const engine::net::Json& payload);
  void OnSendQuestion(const engine::net::Json& payload);
  void OnAnswerResult(const engine::net::Json& payload);
  void OnBattleResult(const engine::net::Json& payload);
  void OnBusinessError(const engine::net::Json& payload);
  void OnTest(const engine::net::Json& payload);
  // Closes the session and shows the network alert one frame later.
  void Fail();
  void ShowNetworkAlert();
  void StartPolling();
  void StopPolling();
  void PollSocket();

  std::unique_ptr<engine::net::SocketIoClient> socket_;
  bool connected_ = false;  // between an "open" and the next "error"
  bool lost_ = false;       // an open connection was lost; the reconnection is pending
  bool polling_ = false;
};

}  // namespace pellumo
