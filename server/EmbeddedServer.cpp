#include "server/EmbeddedServer.h"

#include <filesystem>

namespace pellumo::server {

std::unique_ptr<EmbeddedServer> EmbeddedServer::Start(const Options& options, std::string* error) {
  std::string message;
  ServerOptions serverOptions;
  serverOptions.address = "127.0.0.1";
  serverOptions.port = 0;
  serverOptions.data_dir = options.data_dir;
  serverOptions.config_path = options.config_path;
  serverOptions.questions_path = options.questions_path;
  // In-process the keys always come from the key file the client reads too.
  serverOptions.read_environment = false;
  serverOptions.log_level = options.log_level;
  auto server = GameServer::Create(std::move(serverOptions), message);
  if (server && !server->Start(message)) server.reset();
  if (!server) {
    if (error) *error = message;
    return nullptr;
  }
  const std::string keyFile = (std::filesystem::path(options.data_dir) / wire::kKeyFileName).string();
  return std::unique_ptr<EmbeddedServer>(new EmbeddedServer(std::move(server), keyFile));
}

}  // namespace pellumo::server
