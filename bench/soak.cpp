// Soak: many simulated players against one in-process game server for minutes, each playing
// quiz games (start, a verdict, the reward with the next question) and taking claims (the daily
// sign-in, free-coin and lantern ads, teaser level rewards), with a thinking pause between
// requests. Prints the process's resident memory every --sample seconds, at the start (every
// player registered) and at the end, and the answers by command: successes, refusals by the
// game's rules (an ad limit reached, a day signed already) and errors (no answer, or an answer
// that is not an envelope, or a code outside those rules).
//
// Memory grows while the server remembers request bodies (refused as replays within the request
// window, 300 s by default) and while the database grows; past the window it should level off.
// Battles are not played here (bench/battle_load loads the battle server).
//
// usage: soak [--players N] [--minutes M] [--think-ms MS] [--sample S] [--threads T]
#include "protocol/wire/BodyCipher.h"
#include "protocol/wire/CmdEnum.h"
#include "protocol/wire/ErrorCode.h"
#include "server/GameServer.h"
#include "server/http/LoopbackClient.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace pellumo;
using Json = wire::Json;
using wire::CmdEnum;
using Clock = std::chrono::steady_clock;

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 12, '\n');
  }
  return -1;
}

struct Tally {
  long ok = 0, refused = 0, errors = 0;
};

class Counts {
 public:
  // `failure` says what went wrong when there is no envelope.
  void Add(CmdEnum cmd, const Json& answer, const std::string& failure) {
    std::lock_guard lock(mutex_);
    Tally& t = tallies_[cmd];
    if (!answer.is_object() || !answer.contains("code")) {
      ++t.errors;
      if (firstErrors_.size() < 5) firstErrors_.push_back(std::string(wire::MemberName(cmd)) + ": " + failure);
      return;
    }
    const int code = answer.value("code", -1);
    if (code == 0) {
      ++t.ok;
    } else if (code == static_cast<int>(wire::ErrorCode::LIMIT_REACHED) ||
               code == static_cast<int>(wire::ErrorCode::NOT_READY) ||
               code == static_cast<int>(wire::ErrorCode::INVALID_FIELD)) {
      ++t.refused;  // the rules said no (a limit, a cool-down, a level not reached or paid)
    } else {
      ++t.errors;
      if (firstErrors_.size() < 5) firstErrors_.push_back(std::string(wire::MemberName(cmd)) + ": " + answer.dump());
    }
  }
  void Print() const {
    std::lock_guard lock(mutex_);
    std::printf("%-22s %10s %10s %8s\n", "command", "ok", "refused", "errors");
    long errors = 0;
    for (const auto& [cmd, t] : tallies_) {
      std::printf("%-22s %10ld %10ld %8ld\n", std::string(wire::MemberName(cmd)).c_str(), t.ok, t.refused, t.errors);
      errors += t.errors;
    }
    std::printf("errors in all: %ld\n", errors);
    for (const auto& e : firstErrors_) std::printf("  %s\n", e.c_str());
  }

 private:
  mutable std::mutex mutex_;
  std::map<CmdEnum, Tally> tallies_;
  std::vector<std::string> firstErrors_;
};

struct Player {
  std::string device;
  int user_id = 0;
  server::LoopbackClient::Headers headers;
};

class Driver {
 public:
  Driver(unsigned short port, const wire::KeySet& keys, Counts& counts)
      : port_(port), cipher_(keys.body_key), signer_(keys.tk_key), counts_(counts) {}

  Json Call(server::LoopbackClient& client, CmdEnum cmd, const Player& p, Json fields = Json::object()) {
    Json form = {{"version_code", 6}, {"user_id", p.user_id}, {"time", std::time(nullptr)}};
    for (const auto& item : fields.items()) form[item.key()] = item.value();
    const auto response =
        client.Send("POST", std::string(wire::DisplayText(cmd)), p.headers, cipher_.Encrypt(form.dump()));
    Json answer = response.ok ? Json::parse(response.body, nullptr, false) : Json();
    counts_.Add(cmd, answer,
                response.ok ? "HTTP " + std::to_string(response.status) + " " + response.body.substr(0, 80) : response.error);
    return answer;
  }

  Player Register(server::LoopbackClient& client, int n) {
    Player p;
    p.device = "soak-" + std::to_string(n) + "-" + std::to_string(::getpid());
    p.headers = {{"tk", signer_.Sign(p.device)}, {"cid", "pellumo"}, {"platform", "1"}};
    const Json answer = Call(client, CmdEnum::REGISTER, p, {{"device_id", p.device}, {"platform", 1}});
    if (answer.is_object() && answer.value("code", -1) == 0) {
      p.user_id = answer["data"]["user_id"];
      p.headers.insert(p.headers.begin(), {"Authorization", answer["data"]["token"].get<std::string>()});
    }
    return p;
  }

  unsigned short port() const { return port_; }

 private:
  unsigned short port_;
  wire::BodyCipher cipher_;
  wire::TkSigner signer_;
  Counts& counts_;
};

}  // namespace

int main(int argc, char** argv) {
  int players = 200;
  double minutes = 3;
  int thinkMs = 250;
  double sample = 30;
  int threads = 4;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--players") players = std::atoi(argv[i + 1]);
    if (flag == "--minutes") minutes = std::atof(argv[i + 1]);
    if (flag == "--think-ms") thinkMs = std::atoi(argv[i + 1]);
    if (flag == "--sample") sample = std::atof(argv[i + 1]);
    if (flag == "--threads") threads = std::atoi(argv[i + 1]);
  }
  const auto dir = std::filesystem::temp_directory_path() / ("pellumo_soak_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const wire::KeySet keys{wire::RandomKey(), wire::RandomKey(), wire::RandomKey()};

  server::ServerOptions options;
  options.data_dir = dir.string();
  options.keys = keys;
  options.log_level = server::LogLevel::OFF;
  server::GameConfig config;
  config.server.threads = threads;
  config.server.rate_limit_per_second = 0;
  config.server.register_per_minute = 0;
  // Every simulated player connects from this machine's one address.
  config.server.max_connections_per_address = 0;
  // Players answer after their pause; energy lasts the whole soak.
  config.quiz.min_answer_ms = 0;
  config.player.start_energy = 1000000;
  config.energy.max_energy = 1000000;
  options.config = config;
  std::string error;
  auto game = server::GameServer::Create(std::move(options), error);
  if (!game || !game->Start(error)) {
    std::fprintf(stderr, "soak: %s\n", error.c_str());
    return 1;
  }

  Counts counts;
  Driver driver(game->port(), keys, counts);
  std::atomic<bool> stop{false};
  std::atomic<int> registered{0};
  std::vector<std::thread> workers;
  for (int n = 0; n < players; ++n)
    workers.emplace_back([&, n] {
      server::LoopbackClient client("127.0.0.1", driver.port());
      const Player p = driver.Register(client, n);
      ++registered;
      if (p.user_id == 0) return;
      std::mt19937 random(static_cast<unsigned>(n));
      auto pause = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(thinkMs / 2 + static_cast<int>(random() % (thinkMs + 1))));
      };
      driver.Call(client, CmdEnum::SIGN_REWARD, p, {{"day", 1}, {"ad_mutiple", 0}});
      int level = 1;
      for (int round = 0; !stop; ++round) {
        // A quiz game of a few questions, wrong on the last one.
        Json start = driver.Call(client, CmdEnum::GAME_START, p);
        Json question = start.is_object() && start.contains("data") ? start["data"]["question"] : Json();
        for (int q = 0; q < 4 && !stop && question.is_object() && question.value("question_id", 0) != 0; ++q) {
          pause();
          int choice = question.value("answer", 0);
          if (q == 3)
            for (const auto& item : question["list"])
              if (item.value("value", 0) != choice) choice = item.value("value", 0);
          driver.Call(client, CmdEnum::BALANCE_QUIZ, p,
                      {{"question_id", question["question_id"]}, {"choice_value", choice}});
          pause();
          const Json reward = driver.Call(client, CmdEnum::NEW_RECEIVE_REWARD, p, {{"is_watch_ad", 0}});
          question = reward.is_object() && reward.contains("data") ? reward["data"]["question"] : Json();
        }
        // Claims between games.
        pause();
        driver.Call(client, CmdEnum::AD_BANNER_REWARD, p, {{"reward_key", round % 2 ? "ad_prop_reward" : "ad_reward"}});
        pause();
        if (level <= 100) driver.Call(client, CmdEnum::TEASER_RECEIVE_REWARD, p, {{"level_id", level++}, {"is_double", 0}});
        pause();
        driver.Call(client, CmdEnum::CONFIG, p, {{"device_id", ""}, {"platform", 1}});
      }
    });
  while (registered < players) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const long startKb = ResidentKb();
  const auto start = Clock::now();
  std::printf("soak: %d players, %.1f min, think %d ms, %d server threads\n", players, minutes, thinkMs, threads);
  std::printf("memory at start (every player registered): %ld kB\n", startKb);
  std::fflush(stdout);
  const double total = minutes * 60;
  for (double t = sample; t < total; t += sample) {
    std::this_thread::sleep_until(start + std::chrono::duration<double>(t));
    std::printf("  %6.0f s: %ld kB\n", t, ResidentKb());
    std::fflush(stdout);
  }
  std::this_thread::sleep_until(start + std::chrono::duration<double>(total));
  stop = true;
  for (auto& w : workers) w.join();
  const long endKb = ResidentKb();
  std::printf("memory at end: %ld kB (growth %+ld kB, %+.1f%%)\n", endKb, endKb - startKb,
              100.0 * static_cast<double>(endKb - startKb) / static_cast<double>(startKb));
  counts.Print();
  game->Stop();
  std::filesystem::remove_all(dir);
  return 0;
}
