// The game server assembled: configuration, keys, question bank, store (SQLite or PostgreSQL), the command
// table and the HTTP transport. The standalone program and the embedded form both use it.
#pragma once

#include "protocol/wire/KeyFile.h"
#include "server/http/HttpTypes.h"
#include "server/ops/Logger.h"
#include "server/ops/Metrics.h"
#include "server/rules/GameConfig.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pellumo::server {

class DrawReader;
class OperatorConsole;

struct ServerOptions {
  std::string address = "127.0.0.1";
  unsigned short port = 0;          // 0 = a free port
  std::string data_dir;             // database (pellumo.db) and key file; required
  std::string config_path;          // "" = the built-in defaults
  std::string database;             // postgresql://... ; "" = the config's server.database (SQLite if empty)
  std::optional<GameConfig> config; // given directly (wins over config_path)
  std::string questions_path;       // "" = the shipped question bank (DefaultQuestionsPath)
  std::string levels_path;          // the teaser level table's folder; "" = DefaultLevelsPath
  std::optional<wire::KeySet> keys; // given directly (wins over environment, config and key file)
  bool read_environment = true;     // PELLUMO_BODY_KEY, PELLUMO_TK_KEY, PELLUMO_OFFERWALL_SECRET
  std::function<std::int64_t()> clock;  // Unix seconds; default: the system clock (in ms for the
                                        // quiz's answer time; a given clock counts whole seconds)
  std::string battle_url;           // "" = battle.url of the config; else where battles are played
  LogLevel log_level = LogLevel::INFO;
  std::FILE* log_file = stderr;
  // Both set: the game API is served over HTTPS with this PEM certificate chain and key.
  std::string tls_cert_file;
  std::string tls_key_file;
};

// The question bank shipped with the server: <program folder>/../share/pellumo/questions.json for
// an installed copy, else server/data/questions.json of the source tree.
std::string DefaultQuestionsPath();
// The teaser level table the client is built from: <program folder>/../share/pellumo/levels for
// an installed copy, else resources/levels of the source tree.
std::string DefaultLevelsPath();

class GameServer {
 public:
  // Loads everything; nullptr with `error` set when something is unusable.
  static std::unique_ptr<GameServer> Create(ServerOptions options, std::string& error);
  ~GameServer();

  // Binds the port and starts serving.
  bool Start(std::string& error);
  // Lets requests in flight finish, then stops. Safe to call twice.
  void Stop();

  unsigned short port() const;
  std::string base_url() const;  // http://<address>:<port>, https:// with TLS

  // One HTTP exchange (the transport calls this; tests may too).
  HttpResponse Handle(const HttpRequest& request);

  // The dollar draws move on the server's clock about once a second by themselves; this brings
  // them up to the clock at once (tests whose clock jumps call it instead of waiting).
  void RunDrawSchedule();
  // The draws as operators read them: periods, seeds once drawn, winners (after Start).
  DrawReader draws() const;
  // The operator console (after Start), where subsystems add their tables.
  OperatorConsole& console();

  const wire::KeySet& keys() const;
  const GameConfig& config() const;
  Metrics& metrics();
  Logger& log();
  // Writes the refusals counted since the last aggregated log line (also done at Stop).
  void FlushRefusals();
  // Buckets of the request rate limiter now (for the memory benchmark and tests).
  std::size_t rate_limit_buckets() const;
  // Open connections and their cap (after Start).
  int connections() const;
  int connection_cap() const;

 private:
  struct Impl;
  explicit GameServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pellumo::server
