// Load generator for the game server: N concurrent keep-alive connections over loopback, each
// sending real enciphered commands as fast as answers come back, for a fixed time per scenario.
// Prints requests per second and p50/p99 latency for:
//   trivial      the same HTTP transport with a handler that answers a fixed envelope (the ceiling)
//   COMMON_CONFIG  decipher + parse + envelope, no database
//   CONFIG       token check + read transaction + ConfigData
//   BALANCE_QUIZ a quiz verdict (write transaction); each connection alternates it with
//                NEW_RECEIVE_REWARD to get the next question, and starts a new game (GAME_START)
//                when one ends after the configured number of questions; latency is
//                BALANCE_QUIZ's alone, req/s counts every command
//
// Each run measures every scenario once; the ratios against trivial are of that run. After --runs
// runs (default 3) it prints min/median/max of each scenario's rate and ratio.
//
// With --backends it measures the storage backends side by side instead, each behind real
// pellumo-server processes: SQLite with one process, PostgreSQL (a throwaway server of its own)
// with one and with two processes (connections alternate between them, as a round-robin balancer
// spreads them). CONFIG, BALANCE_QUIZ (as above) and BATTLE_MATCH (a free match's session issued
// in a write transaction) at 16 and 64 connections: requests per second and p99.
//
// usage: server_load [--connections N] [--seconds S] [--threads T] [--runs K]
//        server_load --backends [--seconds S] [--threads T]
#include "protocol/wire/BodyCipher.h"
#include "protocol/wire/CmdEnum.h"
#include "server/GameServer.h"
#include "server/http/HttpServer.h"
#include "server/http/LoopbackClient.h"
#include "tests/support/PgInstance.h"
#include "tests/support/ServerChild.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <csignal>
#include <fstream>
#include <latch>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace pellumo;
using Json = wire::Json;
using Clock = std::chrono::steady_clock;

struct Figures {
  std::string name;
  double seconds = 0;
  std::size_t requests = 0;
  std::vector<double> latencies_us;
  std::size_t errors = 0;
};

double Percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
  return values[index];
}

// One connection's work: a setup step, then `step` repeatedly; `step` returns the requests it
// sent and appends the latencies it times.
using Step = std::function<std::size_t(server::LoopbackClient&, std::vector<double>&, std::size_t& errors)>;
using Setup = std::function<Step(server::LoopbackClient&, int connection)>;

// Connection c talks to portOf(c).
Figures Run(const std::string& name, const std::function<unsigned short(int)>& portOf, int connections, double seconds,
            const Setup& setup) {
  Figures figures;
  figures.name = name;
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(connections));
  std::vector<std::size_t> counts(static_cast<std::size_t>(connections), 0);
  std::vector<std::size_t> errors(static_cast<std::size_t>(connections), 0);
  std::latch ready(connections);
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int c = 0; c < connections; ++c)
    threads.emplace_back([&, c] {
      server::LoopbackClient client("127.0.0.1", portOf(c));
      Step step = setup(client, c);
      ready.arrive_and_wait();
      while (!stop) counts[static_cast<std::size_t>(c)] += step(client, latencies[static_cast<std::size_t>(c)], errors[static_cast<std::size_t>(c)]);
    });
  ready.wait();
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& thread : threads) thread.join();
  figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (int c = 0; c < connections; ++c) {
    figures.requests += counts[static_cast<std::size_t>(c)];
    figures.errors += errors[static_cast<std::size_t>(c)];
    auto& l = latencies[static_cast<std::size_t>(c)];
    figures.latencies_us.insert(figures.latencies_us.end(), l.begin(), l.end());
  }
  return figures;
}

Figures Run(const std::string& name, unsigned short port, int connections, double seconds, const Setup& setup) {
  return Run(name, [port](int) { return port; }, connections, seconds, setup);
}

struct Keys {
  wire::KeySet set;
  wire::BodyCipher cipher;
  wire::TkSigner signer;
};

Keys MakeKeys() {
  wire::KeySet set{wire::RandomKey(), wire::RandomKey(), wire::RandomKey()};
  return Keys{set, wire::BodyCipher(set.body_key), wire::TkSigner(set.tk_key)};
}

// Times one request; returns the parsed envelope (null on a transport failure).
Json Timed(server::LoopbackClient& client, const std::string& path, const server::LoopbackClient::Headers& headers,
           const std::string& body, std::vector<double>* latencies) {
  const auto start = Clock::now();
  const auto response = client.Send("POST", path, headers, body);
  if (latencies) latencies->push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  if (!response.ok) return nullptr;
  return Json::parse(response.body, nullptr, false);
}

struct Session {
  std::string device;
  std::string token;
  int user_id = 0;
  server::LoopbackClient::Headers headers;
};

Session Register(server::LoopbackClient& client, const Keys& keys, int connection, int run) {
  Session s;
  s.device = "bench-" + std::to_string(connection) + "-" + std::to_string(run) + "-" + std::to_string(::getpid());
  const Json form = {{"version_code", 6}, {"user_id", 0}, {"time", std::time(nullptr)}, {"device_id", s.device}, {"platform", 1}};
  const Json answer = Timed(client, "/user/register", {{"tk", keys.signer.Sign(s.device)}}, keys.cipher.Encrypt(form.dump()), nullptr);
  s.token = answer["data"]["token"];
  s.user_id = answer["data"]["user_id"];
  s.headers = {{"Authorization", s.token}, {"tk", keys.signer.Sign(s.device)}, {"cid", "pellumo"}, {"platform", "1"}};
  return s;
}

Json Form(const Session& s, Json fields = Json::object()) {
  Json form = {{"version_code", 6}, {"user_id", s.user_id}, {"time", std::time(nullptr)}};
  for (const auto& item : fields.items()) form[item.key()] = item.value();
  return form;
}

// The bench's rules: no rate limits, no pacing, free matches without end. Quiz games keep their
// configured length (a game's row grows with every question asked).
server::GameConfig LoadConfig(int threads) {
  server::GameConfig config;
  config.server.threads = threads;
  config.server.rate_limit_per_second = 0;
  config.server.register_per_minute = 0;
  config.quiz.min_answer_ms = 0;
  config.player.start_energy = 1 << 20;
  config.ad_config.ad_free_match.reward_count = 1 << 30;
  return config;
}

// A pellumo-server child process, stopped with SIGTERM at the end.
struct ServerChild {
  pid_t pid = -1;
  unsigned short port = 0;
  ServerChild(const std::vector<std::string>& args, const Keys& keys) {
    const auto server = pellumo::test::SpawnServer(args, {{"PELLUMO_BODY_KEY", wire::KeyToHex(keys.set.body_key)},
                                                          {"PELLUMO_TK_KEY", wire::KeyToHex(keys.set.tk_key)},
                                                          {"PELLUMO_OFFERWALL_SECRET", wire::KeyToHex(keys.set.offerwall_secret)}});
    pid = server.pid;
    port = server.port;
  }
  ~ServerChild() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
};

// A player's CONFIG, again and again. `run` keeps the players of every run apart.
Setup ConfigSetup(const Keys& keys, int run) {
  return [&keys, run](server::LoopbackClient& client, int c) -> Step {
    const Session s = Register(client, keys, c, run);
    return [&keys, s](server::LoopbackClient& cl, std::vector<double>& latencies, std::size_t& errors) -> std::size_t {
      const std::string body = keys.cipher.Encrypt(Form(s, {{"device_id", ""}, {"platform", 1}}).dump());
      const Json answer = Timed(cl, "/game/config", s.headers, body, &latencies);
      if (!answer.is_object() || answer["code"] != 0) ++errors;
      return 1;
    };
  };
}

// A player's quiz: each right answer (timed) and the reward claim that brings the next question;
// a new game when the last question has been played.
Setup BalanceQuizSetup(const Keys& keys, int run) {
  return [&keys, run](server::LoopbackClient& client, int c) -> Step {
    const Session s = Register(client, keys, c, run);
    const auto startGame = [&keys, s](server::LoopbackClient& cl) {
      return Timed(cl, "/game/reduce/energy", s.headers, keys.cipher.Encrypt(Form(s).dump()), nullptr)["data"]["question"];
    };
    auto question = std::make_shared<Json>(startGame(client));
    return [&keys, s, question, startGame](server::LoopbackClient& cl, std::vector<double>& latencies,
                                           std::size_t& errors) -> std::size_t {
      const std::string body = keys.cipher.Encrypt(
          Form(s, {{"question_id", (*question)["question_id"]}, {"choice_value", (*question)["answer"]}}).dump());
      const Json verdict = Timed(cl, "/game/answer/question", s.headers, body, &latencies);
      if (!verdict.is_object() || verdict["code"] != 0) ++errors;
      // Every body is enciphered afresh: the server refuses a body it has already received.
      const std::string claim = keys.cipher.Encrypt(Form(s, {{"is_watch_ad", 0}}).dump());
      const Json reward = Timed(cl, "/game/reward/new", s.headers, claim, nullptr);
      if (!reward.is_object() || reward["code"] != 0) {
        ++errors;
        return 2;
      }
      *question = reward["data"]["question"];
      if ((*question)["question_id"] != 0) return 2;
      *question = startGame(cl);  // the game had its last question (an empty one came back)
      if (!question->is_object() || (*question)["question_id"] == 0) ++errors;
      return 3;
    };
  };
}

// The three write-or-read scenarios against `ports` (connection c on ports[c % size]).
std::vector<Figures> BackendScenarios(const std::vector<unsigned short>& ports, int connections, double seconds,
                                      const Keys& keys, int run) {
  std::vector<Figures> results;
  const auto port = [&](int c) { return ports[static_cast<std::size_t>(c) % ports.size()]; };
  const auto RunOn = [&](const std::string& name, const Setup& setup) {
    return Run(name, port, connections, seconds, setup);
  };
  results.push_back(RunOn("CONFIG", ConfigSetup(keys, run)));
  results.push_back(RunOn("BALANCE_QUIZ", BalanceQuizSetup(keys, run + 1000)));
  results.push_back(RunOn("BATTLE_MATCH", [&](server::LoopbackClient& client, int c) -> Step {
    const Session s = Register(client, keys, c, run + 2000);
    return [&keys, s](server::LoopbackClient& cl, std::vector<double>& latencies, std::size_t& errors) -> std::size_t {
      const std::string body = keys.cipher.Encrypt(Form(s, {{"scene", 0}}).dump());
      const Json answer = Timed(cl, std::string(wire::DisplayText(wire::CmdEnum::BATTLE_MATCH)), s.headers, body, &latencies);
      if (!answer.is_object() || answer["code"] != 0) ++errors;
      return 1;
    };
  }));
  return results;
}

int RunBackends(double seconds, int threads) {
  const Keys keys = MakeKeys();
  const auto dir = std::filesystem::temp_directory_path() / ("pellumo_bench_backends_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string configPath = (dir / "config.json").string();
  std::ofstream(configPath) << wire::ToJson(LoadConfig(threads)).dump(2);
  std::string why;
  testsupport::PgInstance* pg = testsupport::PgInstance::Shared(&why);
  if (!pg) std::printf("PostgreSQL unavailable (%s): SQLite only\n", why.c_str());

  struct Setup {
    const char* backend;
    int processes;
  };
  std::vector<Setup> setups = {{"sqlite", 1}};
  if (pg) setups.insert(setups.end(), {{"postgresql", 1}, {"postgresql", 2}});
  std::printf("server_load --backends: %.1f s per scenario, %d threads per process, %u cores\n", seconds, threads,
              std::thread::hardware_concurrency());
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) std::printf("load average at start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  std::printf("%-11s %9s %11s %-13s %10s %10s %7s\n", "backend", "processes", "connections", "scenario", "req/s",
              "p99 us", "errors");
  int run = 0;
  for (const Setup& setup : setups) {
    for (const int connections : {16, 64}) {
      ++run;
      // A fresh database per measurement, so earlier rows do not weigh on later ones.
      const std::string data = (dir / ("data-" + std::to_string(run))).string();
      std::vector<std::string> args = {std::string(PELLUMO_BINARY_DIR) + "/server/pellumo-server", "--port", "0",
                                       "--config", configPath, "--data", data, "--log-level", "off"};
      if (std::string(setup.backend) == "postgresql") args.insert(args.end(), {"--database", pg->Url(pg->CreateDatabase())});
      std::vector<std::unique_ptr<ServerChild>> children;
      std::vector<unsigned short> ports;
      for (int i = 0; i < setup.processes; ++i) {
        auto withRooms = args;
        if (i > 0) withRooms.insert(withRooms.end(), {"--battle-url", "http://127.0.0.1:" + std::to_string(ports[0])});
        children.push_back(std::make_unique<ServerChild>(withRooms, keys));
        if (children.back()->port == 0) {
          std::fprintf(stderr, "pellumo-server did not start (%s)\n", setup.backend);
          return 1;
        }
        ports.push_back(children.back()->port);
      }
      for (auto& r : BackendScenarios(ports, connections, seconds, keys, run)) {
        const double rate = static_cast<double>(r.requests) / r.seconds;
        std::printf("%-11s %9d %11d %-13s %10.0f %10.0f %7zu\n", setup.backend, setup.processes, connections,
                    r.name.c_str(), rate, Percentile(r.latencies_us, 0.99), r.errors);
      }
      std::fflush(stdout);
    }
  }
  if (getloadavg(load, 3) == 3) std::printf("load average at end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  std::filesystem::remove_all(dir);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int connections = 16;
  double seconds = 3;
  int threads = 4;
  int runs = 3;
  bool backends = false;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--backends") backends = true;
  for (int i = 1 + (backends && std::string(argv[1]) == "--backends"); i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--connections") connections = std::atoi(argv[i + 1]);
    if (flag == "--seconds") seconds = std::atof(argv[i + 1]);
    if (flag == "--threads") threads = std::atoi(argv[i + 1]);
    if (flag == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
  }
  if (backends) return RunBackends(seconds, threads);
  const Keys keys = MakeKeys();
  const auto dir = std::filesystem::temp_directory_path() / ("pellumo_bench_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);

  // The ceiling: the same transport with a handler that does nothing.
  server::HttpServer::Options httpOptions;
  httpOptions.threads = threads;
  server::HttpServer trivial(httpOptions, [](const server::HttpRequest&) {
    return server::HttpResponse{200, "application/json", R"({"code":0,"error":"","data":{}})"};
  });
  std::string error;
  if (!trivial.Start(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  server::ServerOptions options;
  options.data_dir = dir.string();
  options.keys = keys.set;
  options.log_level = server::LogLevel::OFF;
  server::GameConfig config;
  config.server.threads = threads;
  config.server.rate_limit_per_second = 0;
  config.server.register_per_minute = 0;
  // Throughput, not pacing: the bench answers at once. Games keep their configured length: a game
  // row grows with every question asked, so an endless game would make the figure depend on how
  // long the bench runs.
  config.quiz.min_answer_ms = 0;
  config.player.start_energy = 1 << 20;
  options.config = config;
  auto game = server::GameServer::Create(std::move(options), error);
  if (!game || !game->Start(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  std::printf("server_load: %d connections, %.1f s per scenario, %d server threads, %u cores, %d run(s)\n", connections,
              seconds, threads, std::thread::hardware_concurrency(), runs);
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) std::printf("load average at start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  std::vector<std::string> names;
  std::vector<std::vector<double>> rates, ratios;  // per scenario, one per run
  for (int run = 0; run < runs; ++run) {
    std::vector<Figures> results;
    const std::string bodyText = keys.cipher.Encrypt(R"({"version_code":6,"user_id":0,"time":0})");
    results.push_back(Run("trivial", trivial.port(), connections, seconds, [&](server::LoopbackClient&, int) -> Step {
      return [&](server::LoopbackClient& client, std::vector<double>& latencies, std::size_t& errors) -> std::size_t {
        const Json answer = Timed(client, "/trivial", {}, bodyText, &latencies);
        if (!answer.is_object() || answer["code"] != 0) ++errors;
        return 1;
      };
    }));

    const std::string commonBody = keys.cipher.Encrypt(
        Json{{"version_code", 6}, {"user_id", 0}, {"time", std::time(nullptr)}, {"pkg_ver", 6}, {"app_id", 5}}.dump());
    results.push_back(Run("COMMON_CONFIG", game->port(), connections, seconds, [&](server::LoopbackClient&, int) -> Step {
      return [&](server::LoopbackClient& client, std::vector<double>& latencies, std::size_t& errors) -> std::size_t {
        const Json answer = Timed(client, "/app/common/config", {}, commonBody, &latencies);
        if (!answer.is_object() || answer["code"] != 0) ++errors;
        return 1;
      };
    }));

    results.push_back(Run("CONFIG", game->port(), connections, seconds, ConfigSetup(keys, run)));
    results.push_back(Run("BALANCE_QUIZ", game->port(), connections, seconds, BalanceQuizSetup(keys, run)));

    std::printf("run %d\n%-14s %12s %10s %10s %8s %14s\n", run + 1, "scenario", "req/s", "p50 us", "p99 us", "errors",
                "vs trivial");
    const double ceiling = static_cast<double>(results[0].requests) / results[0].seconds;
    for (std::size_t i = 0; i < results.size(); ++i) {
      auto& r = results[i];
      const double rate = static_cast<double>(r.requests) / r.seconds;
      const double p50 = Percentile(r.latencies_us, 0.50);
      const double p99 = Percentile(r.latencies_us, 0.99);
      std::printf("%-14s %12.0f %10.0f %10.0f %8zu %13.2fx\n", r.name.c_str(), rate, p50, p99, r.errors, rate / ceiling);
      if (names.size() <= i) {
        names.push_back(r.name);
        rates.emplace_back();
        ratios.emplace_back();
      }
      rates[i].push_back(rate);
      ratios[i].push_back(rate / ceiling);
    }
    std::fflush(stdout);
  }

  game->Stop();
  trivial.Stop();
  std::filesystem::remove_all(dir);
  if (getloadavg(load, 3) == 3) std::printf("load average at end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  const auto spread = [](std::vector<double> v, const char* format) {
    std::sort(v.begin(), v.end());
    char buffer[128];
    const std::string f = std::string(format) + " / " + format + " / " + format;
    std::snprintf(buffer, sizeof buffer, f.c_str(), v.front(), v[v.size() / 2], v.back());
    return std::string(buffer);
  };
  std::printf("\nmin / median / max over %d run(s)\n", runs);
  for (std::size_t i = 0; i < names.size(); ++i)
    std::printf("%-14s req/s %s   vs trivial %s\n", names[i].c_str(), spread(rates[i], "%.0f").c_str(),
                spread(ratios[i], "%.2fx").c_str());
  return 0;
}
