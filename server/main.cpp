// pellumo-server: the game server as a standalone program.
#include "engine/net/ConformanceServer.h"
#include "server/GameServer.h"
#include "server/operator/ConsoleAuth.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = R"(usage: pellumo-server [options]

  --port N          port to listen on (default 8080; 0 picks a free port, printed at start)
  --address A       address to listen on (default 127.0.0.1)
  --data DIR        data directory: database and, without configured keys, the key file
                    (default ./pellumo-data)
  --config FILE     JSON file of game rules and settings (default: built-in rules, see docs/server.md)
  --database URL    keep the game's data in PostgreSQL (postgresql://user:password@host:port/db)
                    instead of SQLite in --data (default: the config's server.database; see
                    docs/server.md); several servers may share one database
  --questions FILE  question bank (default: the one installed with the server,
                    ../share/pellumo/questions.json from the program's folder; run from the
                    build folder, server/data/questions.json of the source tree)
  --levels DIR      teaser level table, one level_<N>.json per level (default: the one installed
                    with the server, ../share/pellumo/levels; from the build folder, the
                    source tree's resources/levels)
  --log-level L     debug, info, warn, error or off (default info)
  --battle-url URL  the public URL of the one process that runs the battle rooms, when several
                    processes share a database (default: battle.url of the config; "" = this one)
  --tls-cert FILE   serve HTTPS with this PEM certificate (chain); needs --tls-key
  --tls-key FILE    the PEM private key of --tls-cert
  --socketio-conformance
                    run the Socket.IO conformance peer on --port instead of the game server
  --hash-operator-token
                    read an operator token from standard input and print the hash to set as
                    operator_console.token_hash (the console at /operator/ is off without one)
  --help            this text

Keys: PELLUMO_BODY_KEY, PELLUMO_TK_KEY and PELLUMO_OFFERWALL_SECRET (64 hexadecimal characters
each) or the "keys" object of the config file; without them the key file of the data directory
is used, created with random keys on first run.

The battle server (Socket.IO) is served on the same port at /socket.io/.

SIGTERM or SIGINT stops the server after the requests in flight are answered; live battles end
without a result, and their fees are given back at the next start.
)";

struct Args {
  pellumo::server::ServerOptions server;
  bool help = false;
  bool socketioConformance = false;
  bool hashOperatorToken = false;
  std::string error;
};

Args Parse(int argc, char** argv) {
  Args args;
  args.server.port = 8080;
  args.server.data_dir = "pellumo-data";
  std::vector<std::string> list(argv + 1, argv + argc);
  for (std::size_t i = 0; i < list.size() && args.error.empty(); ++i) {
    const std::string& flag = list[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= list.size()) {
        args.error = flag + " needs a value";
        return {};
      }
      return list[++i];
    };
    if (flag == "--help" || flag == "-h") {
      args.help = true;
    } else if (flag == "--port") {
      const std::string text = value();
      char* end = nullptr;
      const long port = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || port < 0 || port > 65535)
        args.error = "--port needs a number from 0 to 65535";
      else
        args.server.port = static_cast<unsigned short>(port);
    } else if (flag == "--hash-operator-token") {
      args.hashOperatorToken = true;
    } else if (flag == "--socketio-conformance") {
      args.socketioConformance = true;
    } else if (flag == "--address") {
      args.server.address = value();
    } else if (flag == "--data") {
      args.server.data_dir = value();
    } else if (flag == "--config") {
      args.server.config_path = value();
    } else if (flag == "--database") {
      args.server.database = value();
      if (args.error.empty() && args.server.database.rfind("postgresql://", 0) != 0 &&
          args.server.database.rfind("postgres://", 0) != 0)
        args.error = "--database needs a postgresql:// URL";
    } else if (flag == "--questions") {
      args.server.questions_path = value();
    } else if (flag == "--levels") {
      args.server.levels_path = value();
    } else if (flag == "--battle-url") {
      args.server.battle_url = value();
    } else if (flag == "--tls-cert") {
      args.server.tls_cert_file = value();
    } else if (flag == "--tls-key") {
      args.server.tls_key_file = value();
    } else if (flag == "--log-level") {
      const auto level = pellumo::server::Logger::ParseLevel(value());
      if (!level && args.error.empty()) args.error = "--log-level must be debug, info, warn, error or off";
      if (level) args.server.log_level = *level;
    } else {
      args.error = "unknown option " + flag;
    }
  }
  if (args.error.empty() && args.server.tls_cert_file.empty() != args.server.tls_key_file.empty())
    args.error = "--tls-cert and --tls-key go together";
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  Args args = Parse(argc, argv);
  if (args.help) {
    std::cout << kUsage;
    return 0;
  }
  if (!args.error.empty()) {
    std::cerr << "pellumo-server: " << args.error << "\n" << kUsage;
    return 2;
  }

  if (args.socketioConformance) return engine::net::RunConformanceServer(args.server.port);
  if (args.hashOperatorToken) {
    // The token is read, hashed and forgotten: it is never stored or printed.
    std::string token;
    std::getline(std::cin, token);
    if (!token.empty() && token.back() == '\r') token.pop_back();
    if (token.size() < 16) {
      std::cerr << "pellumo-server: an operator token needs at least 16 characters\n";
      return 2;
    }
    const std::string hash = pellumo::server::ConsoleAuth::HashToken(token);
    if (hash.empty()) return 1;
    std::cout << hash << std::endl;
    return 0;
  }

  // Block the stop signals before any thread starts, so that only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::string error;
  auto server = pellumo::server::GameServer::Create(std::move(args.server), error);
  if (!server || !server->Start(error)) {
    std::cerr << "pellumo-server: " << error << "\n";
    return 1;
  }
  std::cout << "listening on " << server->base_url() << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  server->log().Info("stopping", {{"signal", std::to_string(received)}});
  server->Stop();
  server->log().Info("stopped");
  return 0;
}
