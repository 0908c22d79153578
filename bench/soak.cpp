// Soak: many simulated players against one in-process game server for minutes, each playing
// quiz games (start, a verdict, the reward with the next question) and taking claims (the daily
// sign-in, free-coin and lantern ads, teaser level rewards), with a thinking pause between
// requests, and now and then a battle: a gold-scene BATTLE_MATCH, then the battle over Socket.IO on
// the same port (matched with another player or, after the match wait, the server's robot),
// answering each question after a pause until the battle's result. Prints the process's
// resident memory every --sample seconds, at the start (every player registered) and at the end,
// the answers by command: successes, refusals by the game's rules (an ad limit reached, a day
// signed already) and errors (no answer, or an answer that is not an envelope, or a code outside
// those rules), the battles played to their result and those that failed, and last a summary
// line with the memory at start and end.
//
// Memory grows while the server remembers request bodies (refused as replays within the request
// window, 300 s by default) and while the database grows; past the window it should level off.
// bench/battle_load loads the battle server alone, far harder.
//
// usage: soak [--players N] [--minutes M] [--think-ms MS] [--sample S] [--threads T] [--battle-every R]
//        (a battle after every R-th quiz game; 0: none)
#include "bench/RawWsClient.h"
#include "protocol/wire/BattleRecords.h"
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
  // The answers that were errors, in all.
  long Print() const {
    std::lock_guard lock(mutex_);
    std::printf("%-22s %10s %10s %8s\n", "command", "ok", "refused", "errors");
    long errors = 0;
    for (const auto& [cmd, t] : tallies_) {
      std::printf("%-22s %10ld %10ld %8ld\n", std::string(wire::MemberName(cmd)).c_str(), t.ok, t.refused, t.errors);
      errors += t.errors;
    }
    std::printf("errors in all: %ld\n", errors);
    for (const auto& e : firstErrors_) std::printf("  %s\n", e.c_str());
    return errors;
  }

 private:
  mutable std::mutex mutex_;
  std::map<CmdEnum, Tally> tallies_;
  std::vector<std::string> firstErrors_;
};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// One side of a battle over Socket.IO: joins with its session, says ready, answers every question
// after a pause (right or wrong by chance), and ends at the battle's result, a refusal or a close.
class Seat final : public bench::RawWsClient {
 public:
  enum class End { kNone, kResult, kRefused, kClosed };

  Seat(boost::asio::io_context& io, std::string session, int thinkMs, unsigned seed)
      : RawWsClient(io), timer_(io), session_(std::move(session)), thinkMs_(thinkMs), random_(seed) {}

  End end() const { return end_.load(); }
  void Close() { Stop(); }

 protected:
  void OnStop() override {
    timer_.cancel();
    End none = End::kNone;
    end_.compare_exchange_strong(none, End::kClosed);
  }

  void OnMessage(std::string_view f) override {
    if (f == "2") return Send("3");
    if (StartsWith(f, "0{")) return Send("40");
    if (StartsWith(f, "40{")) return Emit(pellumo::wire::kEventMatching, {{"version_code", 6}});
    if (!StartsWith(f, "42")) return;
    const Json args = Json::parse(f.substr(2), nullptr, false);
    if (!args.is_array() || args.size() < 2 || !args[0].is_string()) return;
    const std::string event = args[0];
    const Json& data = args[1];
    if (event == pellumo::wire::kEventMatchOver) {
      room_ = data.value("room_id", "");
      Ready(0);
    } else if (event == pellumo::wire::kEventQuestion) {
      index_ = data.value("current_topic_index", 0);
      const int question = data["question"].value("question_id", 0);
      int choice = data["question"].value("answer", 0);
      if (random_() % 3 == 0)  // a wrong answer now and then
        for (const auto& item : data["question"]["list"])
          if (item.value("value", 0) != choice) choice = item.value("value", 0);
      timer_.expires_after(std::chrono::milliseconds(thinkMs_ / 2 + static_cast<int>(random_() % (thinkMs_ + 1))));
      timer_.async_wait([self = Self(), question, choice](boost::system::error_code ec) {
        if (ec || self->stopped()) return;
        self->Emit(pellumo::wire::kEventAnswer, {{"room_id", self->room_}, {"question_id", question},
                                                 {"choice_type", 0}, {"choice_value", std::to_string(choice)}});
      });
    } else if (event == pellumo::wire::kEventAnswerResult) {
      if (data.value("end", 0) == 1) Ready(index_);
    } else if (event == pellumo::wire::kEventBattleResult) {
      Finish(End::kResult);
    } else if (event == pellumo::wire::kEventBusinessError) {
      Finish(End::kRefused);
    }
  }

 private:
  std::shared_ptr<Seat> Self() { return std::static_pointer_cast<Seat>(shared_from_this()); }
  void Finish(End how) {
    End none = End::kNone;
    end_.compare_exchange_strong(none, how);
    Stop();
  }
  void Ready(int index) { Emit(pellumo::wire::kEventReady, {{"room_id", room_}, {"current_topic_index", index}}); }
  void Emit(const char* event, Json data) {
    data["session_id"] = session_;
    Send("42" + Json::array({event, data}).dump());
  }

  boost::asio::steady_timer timer_;
  const std::string session_;
  const int thinkMs_;
  std::mt19937 random_;
  std::string room_;
  int index_ = 0;
  std::atomic<End> end_{End::kNone};
};

struct BattleTally {
  std::atomic<long> played{0}, refused{0}, closed{0}, timedOut{0};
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
  int battleEvery = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--players") players = std::atoi(argv[i + 1]);
    if (flag == "--minutes") minutes = std::atof(argv[i + 1]);
    if (flag == "--think-ms") thinkMs = std::atoi(argv[i + 1]);
    if (flag == "--sample") sample = std::atof(argv[i + 1]);
    if (flag == "--threads") threads = std::atoi(argv[i + 1]);
    if (flag == "--battle-every") battleEvery = std::atoi(argv[i + 1]);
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
  // Coins for every battle's fee; a lone player meets the robot after a second; battle seconds
  // pass as fast as the players' pauses allow a battle to end in a few seconds.
  config.player.start_coin = 10000000;
  config.battle.match_wait_ms = 1000;
  config.battle.second_ms = 100;
  config.battle.intro_ms = 500;
  config.battle.max_events_per_second = 100;
  options.config = config;
  std::string error;
  auto game = server::GameServer::Create(std::move(options), error);
  if (!game || !game->Start(error)) {
    std::fprintf(stderr, "soak: %s\n", error.c_str());
    return 1;
  }

  Counts counts;
  Driver driver(game->port(), keys, counts);
  // The battle sockets, all on one thread of their own.
  boost::asio::io_context io;
  auto work = boost::asio::make_work_guard(io);
  std::thread network([&] { io.run(); });
  const boost::asio::ip::tcp::endpoint battleAt(boost::asio::ip::make_address("127.0.0.1"), game->port());
  BattleTally battles;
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
        if (battleEvery <= 0 || round % battleEvery != battleEvery - 1 || stop) continue;
        // A battle in the first gold scene, played to its result.
        pause();
        const Json match = driver.Call(client, CmdEnum::BATTLE_MATCH, p, {{"scene", 1}});
        if (!match.is_object() || match.value("code", -1) != 0) continue;
        auto seat = std::make_shared<Seat>(io, match["data"].value("session_id", ""), thinkMs,
                                           static_cast<unsigned>(random()));
        seat->Start(battleAt);
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (seat->end() == Seat::End::kNone && !stop && Clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        switch (seat->end()) {
          case Seat::End::kResult: ++battles.played; break;
          case Seat::End::kRefused: ++battles.refused; break;
          case Seat::End::kClosed: ++battles.closed; break;
          case Seat::End::kNone:  // no result within the minute (or the socket failed)
            if (!stop) ++battles.timedOut;
            break;
        }
        seat->Close();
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
  work.reset();
  const long endKb = ResidentKb();
  const double growth = 100.0 * static_cast<double>(endKb - startKb) / static_cast<double>(startKb);
  std::printf("memory at end: %ld kB (growth %+ld kB, %+.1f%%)\n", endKb, endKb - startKb, growth);
  const long errors = counts.Print();
  std::printf("battles: %ld played to their result, %ld refused, %ld closed early, %ld timed out\n",
              battles.played.load(), battles.refused.load(), battles.closed.load(), battles.timedOut.load());
  std::printf("soak summary: %d players, %.1f min, memory start %ld kB end %ld kB (%+.1f%%), %ld battles, "
              "%ld errors, %ld failed battles\n",
              players, minutes, startKb, endKb, growth, battles.played.load(), errors,
              battles.refused.load() + battles.closed.load() + battles.timedOut.load());
  io.stop();
  network.join();
  game->Stop();
  std::filesystem::remove_all(dir);
  return 0;
}
