// The game server started inside the client process, on 127.0.0.1 with a free port.
//
//   std::string error;
//   auto server = pellumo::server::EmbeddedServer::Start({.data_dir = dir}, &error);
//   if (server) client.SetBaseUrls(server->url(), server->url());
//
// Without keys given, the keys come from (or are created in) `<data_dir>/server_keys.json`, which
// the client reads with wire::ReadKeyFile(server->key_file()).
#pragma once

#include "server/GameServer.h"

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
  };

  // nullptr with `*error` set when the server cannot start.
  static std::unique_ptr<EmbeddedServer> Start(const Options& options, std::string* error = nullptr);

  // http://127.0.0.1:<port>, the base URL of both the game API and the common-configuration API.
  std::string url() const { return server_->base_url(); }
  std::string key_file() const { return keyFile_; }
  GameServer& server() { return *server_; }

  // Finishes requests in flight and stops; also done by the destructor.
  void Stop() { server_->Stop(); }

 private:
  EmbeddedServer(std::unique_ptr<GameServer> server, std::string keyFile)
      : server_(std::move(server)), keyFile_(std::move(keyFile)) {}
  std::unique_ptr<GameServer> server_;
  std::string keyFile_;
};

}  // namespace pellumo::server
