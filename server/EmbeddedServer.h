// The game server started inside the client process, on 127.0.0.1 with a free port.
//
//   std::string error;
//   auto server = pellumo::server::EmbeddedServer::Start({.data_dir = dir}, &error);
//   if (server) client.SetBaseUrls(server->url(), server->url());
//
// Without keys given, the keys come from (or are created in) `<data_dir>/server_keys.json`, which
// the client reads with wire::ReadKeyFile(server->key_file()). It serves plain HTTP: it is only
// reachable on the loopback address.
//
// Days follow the machine's local time zone (the player's), unless the rules file sets
// day_offset_minutes.
#pragma once

#include "server/GameServer.h"

#include <functional>
#include <memory>
#include <string>

namespace pellumo::server {

class EmbeddedServer {
 public:
  struct Options {
    std::string data_dir;        // the user data directory (required)
    std::string config_path;     // "" = the built-in rules
    std::string questions_path;  // "" = the shipped question bank
    LogLevel log_level = LogLevel::WARN;
    // The client in this process runs on a virtual clock (headless: frames faster than real
    // time, a wall clock that tests pin and move). The rules that hold the client's clock and
    // pace against real time are then off: the request window of bodies' `time` (and with it
    // the replay memory) and the quiz's minimum answer time.
    bool virtual_client_clock = false;
    // The server's clock in Unix seconds; empty: the system clock. The tour moves it to walk a
    // dollar draw from staking to its result.
    std::function<std::int64_t()> clock;
  };

  // nullptr with `*error` set when the server cannot start.
  static std::unique_ptr<EmbeddedServer> Start(const Options& options, std::string* error = nullptr);

  // http://127.0.0.1:<port>, the base URL of both the game API and the common-configuration API.
  std::string url() const { return server_->base_url(); }
  std::string key_file() const { return keyFile_; }
  GameServer& server() { return *server_; }

  // Finishes requests in flight and stops; also done by the destructor.
  void Stop() { server_->Stop(); }

  // The local time zone's offset from UTC now, in minutes east (what day_offset_minutes gets).
  static int LocalDayOffsetMinutes();

 private:
  EmbeddedServer(std::unique_ptr<GameServer> server, std::string keyFile)
      : server_(std::move(server)), keyFile_(std::move(keyFile)) {}
  std::unique_ptr<GameServer> server_;
  std::string keyFile_;
};

}  // namespace pellumo::server
