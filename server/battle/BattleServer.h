// The battle server: Socket.IO on the game API's port (the HTTP server hands /socket.io/ over),
// binding sockets to the sessions BATTLE_MATCH issued, matching players (a robot after a wait),
// running the rooms, settling results, and the limits and metrics around them.
//
// Threads: the Socket.IO pool runs the sockets' events; one timer thread runs the rooms' time-outs
// and the matching waits; one worker thread does the database work of finished battles and
// refunds. A room is changed under its own lock only; the registry of sessions, sockets, waiting
// players and rooms has one lock, taken before a room's lock and never inside one.
//
// A server that stops (or dies) ends its live battles without a result; the next start gives
// the fees of those sessions back.
#pragma once

#include "engine/net/SocketIoServer.h"
#include "server/battle/BattleMetrics.h"
#include "server/ops/Logger.h"
#include "server/rules/GameConfig.h"
#include "server/rules/QuestionBank.h"
#include "server/store/Store.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pellumo::server {

class BattleServer {
 public:
  // `clock` gives Unix seconds (session lifetimes, the days of free matches).
  BattleServer(const GameConfig& config, Store& store, const QuestionBank& bank, Logger& log,
               std::function<std::int64_t()> clock);
  ~BattleServer();
  BattleServer(const BattleServer&) = delete;
  BattleServer& operator=(const BattleServer&) = delete;

  // Refunds what an earlier run left unsettled and starts the threads. Connections come in
  // through io() (HandOffUpgrade from the HTTP server, or io().Listen for a port of its own).
  void Start();
  // Closes every socket and stops; live battles end without a result. Safe to call twice.
  void Stop();

  engine::net::SocketIoServer& io();
  // False when `battle.url` names another process's battle server: then this one only gives back
  // sessions that expired unused, and its io() is not started.
  bool RunsRooms() const;
  // The battle part of /metrics.
  std::string RenderMetrics() const;
  const BattleMetrics& metrics() const;
  std::size_t LiveRooms() const;
  std::size_t Waiting() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pellumo::server
