/*
 * Turns the client's options into a running GameServer. Start loads the rules, adapts their day
 * offset and timing limits to this process, and passes them on with the loopback address. It then
 * creates and starts the server; a failure at any of these stages gives nullptr and a message.
 */
#include "server/EmbeddedServer.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pellumo::server {
namespace {

// Whether the rules file names day_offset_minutes itself.
bool NamesDayOffset(const std::string& path) {
  if (path.empty()) return false;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // Parses without exceptions and accepts comments; text that does not parse is no object, so the
  // answer is false.
  const wire::Json j = wire::Json::parse(text.str(), nullptr, false, true);
  return j.is_object() && j.contains("day_offset_minutes");
}

}  // namespace

int EmbeddedServer::LocalDayOffsetMinutes() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!::localtime_r(&now, &local)) return 0;
  // tm_gmtoff is in seconds east of UTC: 19800 becomes 330 minutes. The result is held within 14
  // hours either way.
  return std::clamp(static_cast<int>(local.tm_gmtoff / 60), -14 * 60, 14 * 60);
}

std::unique_ptr<EmbeddedServer> EmbeddedServer::Start(const Options& options, std::string* error) {
  std::string message;
  auto loaded = LoadGameConfig(options.config_path);
  if (!loaded.ok) {
    if (error) *error = loaded.error;
    return nullptr;
  }
  GameConfig& config = loaded.config;
  if (!NamesDayOffset(options.config_path)) config.day_offset_minutes = LocalDayOffsetMinutes();
  if (options.virtual_client_clock) {
    config.server.request_window_seconds = 0;
    config.quiz.min_answer_ms = 0;
  }
  ServerOptions serverOptions;
  serverOptions.address = "127.0.0.1";
  serverOptions.port = 0;
  serverOptions.data_dir = options.data_dir;
  serverOptions.config = std::move(config);
  serverOptions.questions_path = options.questions_path;
  // In-process the keys always come from the key file the client reads too.
  serverOptions.read_environment = false;
  serverOptions.log_level = options.log_level;
  serverOptions.clock = options.clock;
  auto server = GameServer::Create(std::move(serverOptions), message);
  // Dropping the server here lets a failed Create and a failed Start share the error path below.
  if (server && !server->Start(message)) server.reset();
  if (!server) {
    if (error) *error = message;
    return nullptr;
  }
  const std::string keyFile = (std::filesystem::path(options.data_dir) / wire::kKeyFileName).string();
  return std::unique_ptr<EmbeddedServer>(new EmbeddedServer(std::move(server), keyFile));
}

}  // namespace pellumo::server
