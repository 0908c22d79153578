// Battle load: N concurrent battles (2N connections) against our game server (BATTLE_MATCH over
// HTTP, then Socket.IO on the same port, every event checked and refereed by the real battle
// server) and against the reference Node.js socket.io server running the same event shape
// (bench/battle_ref_server.js), each in its own process, under the same load generator.
//
// Each simulated player answers every question right, after a thinking delay, and says ready as
// soon as the question closes. Two phases per server:
//  - saturation: no thinking delay; events/s (sent + received by the players) and answer latency;
//  - equal load: a thinking delay chosen so that the reference runs at --share of its saturated
//    rate; both servers get the same delay; p50/p99 of answer -> own "answerResult".
// Memory per connection: server RSS with every player seated minus RSS before they connected,
// and the same after both phases (recovery buffers full, heaps grown).
//
// Each run measures the reference, then ours; ratios are of one run. After --runs runs (default 3)
// it prints min/median/max of every figure and ratio. The players write their frames by hand
// (bench/RawWsClient.h), so the load generator costs far less than either server.
//
// Usage: battle_load [--runs K] [--battles N] [--seconds S] [--threads T] [--load-threads L]
//                    [--share F] [--ours-only [--think-ms MS]]
// Needs node and tests/interop/node_modules (scripts/bootstrap).
#include "bench/RawWsClient.h"
#include "bench/ServerProcess.h"
#include "protocol/wire/BodyCipher.h"
#include "server/GameServer.h"
#include "server/http/LoopbackClient.h"

#include <boost/asio.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <map>
#include <mutex>
#include <pthread.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using pellumo::wire::Json;

namespace {

using bench::Child;
using bench::g_server;
using bench::KillServer;
using bench::RssKb;
using bench::Spawn;
using bench::Spread;

constexpr const char* kBodyKey = "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a";
constexpr const char* kTkKey = "6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b";
constexpr int kMaxQuestions = 10000;

struct Settings {
  int runs = 3;
  int battles = 1000;
  int seconds = 10;
  int threads = 4;       // our battle server's network threads
  int loadThreads = 4;
  double share = 0.5;    // equal load = this share of the reference's saturated rate
  bool oursOnly = false;  // skip the reference (profiling); the equal-load delay is then --think-ms
  double thinkMs = 0;
};

struct Shared {
  std::atomic<int> connected{0};
  std::atomic<int> matched{0};
  std::atomic<int> finished{0};
  std::atomic<int> refused{0};
  std::atomic<bool> go{false};
  std::atomic<bool> measuring{false};
  std::atomic<long> events{0};
  std::atomic<int> thinkUs{0};
  std::mutex mutex;
  std::vector<double> latencyMs;
};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// One player speaking Engine.IO/Socket.IO.
class Seat final : public bench::RawWsClient {
 public:
  Seat(asio::io_context& io, Shared& shared, std::string session)
      : RawWsClient(io), timer_(io), shared_(shared), session_(std::move(session)),
        ownResult_("\"session_id\":\"" + session_ + "\"") {}

 protected:
  void OnStop() override { timer_.cancel(); }

  void OnMessage(std::string_view f) override {
    if (f == "2") return Send("3");
    if (StartsWith(f, "0{")) return Send("40");
    if (StartsWith(f, "40{")) {
      ++shared_.connected;
      return Event("42[\"matching\",{\"session_id\":\"" + session_ + "\",\"version_code\":6}]");
    }
    if (!StartsWith(f, "42")) return;
    if (shared_.measuring) ++shared_.events;
    if (StartsWith(f, "42[\"answerResult\"")) {
      if (f.find(ownResult_) != std::string_view::npos && shared_.measuring) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - answeredAt_).count();
        std::lock_guard lock(shared_.mutex);
        shared_.latencyMs.push_back(ms);
      }
      if (f.find("\"end\":1") != std::string_view::npos) Ready(index_);
      return;
    }
    if (StartsWith(f, "42[\"sendQuestion\"")) {
      const Json args = Json::parse(f.substr(2), nullptr, false);
      if (args.is_discarded()) return;
      index_ = args[1]["current_topic_index"];
      questionId_ = args[1]["question"]["question_id"];
      answer_ = args[1]["question"]["answer"];
      const int think = shared_.thinkUs;
      if (think <= 0) return Answer();
      // Spread over half to one and a half of the delay, so that the rooms do not answer in step.
      static thread_local std::mt19937 rng{std::random_device{}()};
      timer_.expires_after(std::chrono::microseconds(std::uniform_int_distribution<int>(think / 2, think * 3 / 2)(rng)));
      timer_.async_wait([self = Self()](boost::system::error_code ec) {
        if (!ec && !self->stopped()) self->Answer();
      });
      return;
    }
    if (StartsWith(f, "42[\"matchOver\"")) {
      const Json args = Json::parse(f.substr(2), nullptr, false);
      if (args.is_discarded()) return;
      room_ = args[1]["room_id"];
      ++shared_.matched;
      return WaitForGo();
    }
    if (StartsWith(f, "42[\"battleResult\"")) ++shared_.finished;
    if (StartsWith(f, "42[\"businessError\"")) ++shared_.refused;
  }

 private:
  std::shared_ptr<Seat> Self() { return std::static_pointer_cast<Seat>(shared_from_this()); }

  void WaitForGo() {
    if (shared_.go) return Ready(0);
    timer_.expires_after(std::chrono::milliseconds(20));
    timer_.async_wait([self = Self()](boost::system::error_code ec) {
      if (!ec && !self->stopped()) self->WaitForGo();
    });
  }

  void Ready(int index) {
    Event("42[\"readyToGo\",{\"session_id\":\"" + session_ + "\",\"room_id\":\"" + room_ +
          "\",\"current_topic_index\":" + std::to_string(index) + "}]");
  }

  void Answer() {
    answeredAt_ = Clock::now();
    Event("42[\"answerQuestion\",{\"session_id\":\"" + session_ + "\",\"room_id\":\"" + room_ +
          "\",\"question_id\":" + std::to_string(questionId_) + ",\"choice_type\":0,\"choice_value\":\"" +
          std::to_string(answer_) + "\"}]");
  }

  void Event(const std::string& text) {
    if (shared_.measuring) ++shared_.events;
    Send(text);
  }

  asio::steady_timer timer_;
  Shared& shared_;
  const std::string session_;
  const std::string ownResult_;
  std::string room_;
  int index_ = 0;
  int questionId_ = 0;
  int answer_ = 0;
  Clock::time_point answeredAt_;
};

// Registers 2N players on our server and buys each a free match: their session ids.
std::vector<std::string> OurSessions(int port, int count) {
  const auto body = *pellumo::wire::ParseHexKey(kBodyKey);
  const auto tk = *pellumo::wire::ParseHexKey(kTkKey);
  std::vector<std::string> sessions(static_cast<std::size_t>(count));
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 8; ++w) {
    workers.emplace_back([&] {
      const pellumo::wire::BodyCipher cipher(body);
      const pellumo::wire::TkSigner signer(tk);
      pellumo::server::LoopbackClient http("127.0.0.1", static_cast<unsigned short>(port));
      for (int i; (i = next++) < count;) {
        const std::string device = "load-" + std::to_string(i);
        const auto call = [&](const char* path, Json form, const std::string& token) {
          const auto r = http.Send("POST", path, {{"Authorization", token}, {"tk", signer.Sign(device)}, {"cid", "pellumo"}},
                                   cipher.Encrypt(form.dump()));
          const Json answer = Json::parse(r.body, nullptr, false);
          if (answer.is_discarded() || answer.value("code", -1) != 0) {
            std::cerr << path << " failed: " << r.body << "\n";
            std::exit(2);
          }
          return answer["data"];
        };
        const std::int64_t now = std::time(nullptr);
        const Json reg = call("/user/register", {{"version_code", 6}, {"user_id", 0}, {"time", now}, {"device_id", device}, {"platform", 1}}, "");
        const Json match = call("/battle/match", {{"version_code", 6}, {"user_id", reg["user_id"]}, {"time", now}, {"scene", 0}},
                                reg["token"].get<std::string>());
        sessions[static_cast<std::size_t>(i)] = match["session_id"];
      }
    });
  }
  for (auto& t : workers) t.join();
  return sessions;
}

struct Phase {
  double eventsPerSecond = 0;
  double p50 = 0;
  double p99 = 0;
  long answers = 0;
};

struct Result {
  Phase saturated;
  Phase paced;
  double kbPerConnection = 0;       // seated, before the first question
  double kbPerConnectionAfter = 0;  // after both phases (recovery buffers full)
  int connected = 0;
  int finished = 0;
  int refused = 0;
};

Phase Measure(Shared& shared, int seconds) {
  std::this_thread::sleep_for(std::chrono::seconds(2));  // warm-up at this load
  {
    std::lock_guard lock(shared.mutex);
    shared.latencyMs.clear();
  }
  shared.events = 0;
  shared.measuring = true;
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  shared.measuring = false;
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  Phase p;
  p.eventsPerSecond = static_cast<double>(shared.events) / elapsed;
  std::lock_guard lock(shared.mutex);
  auto& v = shared.latencyMs;
  std::sort(v.begin(), v.end());
  p.answers = static_cast<long>(v.size());
  if (!v.empty()) {
    p.p50 = v[v.size() / 2];
    p.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
  }
  return p;
}

// `pacedThinkUs` 0: computed from this run's saturated rate (the reference goes first).
Result Load(const Child& server, const std::vector<std::string>& sessions, const Settings& s, int& pacedThinkUs) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long idleKb = RssKb(server.pid);
  Shared shared;
  std::vector<std::unique_ptr<asio::io_context>> ios;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  for (int i = 0; i < std::max(1, s.loadThreads); ++i) {
    ios.push_back(std::make_unique<asio::io_context>(1));
    guards.push_back(asio::make_work_guard(*ios.back()));
  }
  std::vector<std::thread> threads;
  for (auto& io : ios) threads.emplace_back([&io] { io->run(); });
  const tcp::endpoint at(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.port));
  std::vector<std::shared_ptr<Seat>> seats;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    seats.push_back(std::make_shared<Seat>(*ios[i % ios.size()], shared, sessions[i]));
    seats.back()->Start(at);
    if (i % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // no SYN flood
  }
  const int total = static_cast<int>(sessions.size());
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (shared.matched < total && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Result r;
  r.connected = shared.matched;
  r.kbPerConnection = static_cast<double>(RssKb(server.pid) - idleKb) / std::max(1, r.connected);

  shared.go = true;
  shared.thinkUs = 0;
  r.saturated = Measure(shared, s.seconds);
  if (pacedThinkUs == 0) {
    // One question cycle is 10 events per room (2 answers, 2 ready steps, 2 questions, 4 results).
    const double target = r.saturated.eventsPerSecond * s.share;
    pacedThinkUs = static_cast<int>(1e6 * (s.battles * 10.0) / std::max(1.0, target));
  }
  shared.thinkUs = pacedThinkUs;
  r.paced = Measure(shared, s.seconds);
  r.kbPerConnectionAfter = static_cast<double>(RssKb(server.pid) - idleKb) / std::max(1, r.connected);

  for (auto& seat : seats) seat->Stop();
  guards.clear();
  for (auto& t : threads) t.join();
  r.finished = shared.finished;
  r.refused = shared.refused;
  return r;
}

// Ends a server: SIGTERM first (ours stops cleanly, for profilers that write at exit), then SIGKILL.
void Reap(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      g_server = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  g_server = -1;
}

int ServeOurs(int threads, const std::string& dir) {
  // SIGTERM ends the server cleanly; the server's threads inherit the blocked mask.
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &term, nullptr);
  pellumo::server::ServerOptions options;
  options.data_dir = dir;
  options.log_level = pellumo::server::LogLevel::OFF;
  options.read_environment = false;
  pellumo::wire::KeySet keys;
  keys.body_key = *pellumo::wire::ParseHexKey(kBodyKey);
  keys.tk_key = *pellumo::wire::ParseHexKey(kTkKey);
  keys.offerwall_secret = keys.tk_key;
  options.keys = keys;
  pellumo::server::GameConfig config;
  // Every simulated player comes from 127.0.0.1.
  config.server.rate_limit_per_second = 0;
  config.server.register_per_minute = 0;
  config.server.max_connections_per_address = 0;
  config.server.max_connections = 10000;
  config.ad_config.battle_max_question_num = kMaxQuestions;
  auto& b = config.battle;
  b.threads = threads;
  b.max_events_per_second = 1e6;
  b.intro_ms = 0;
  b.match_wait_ms = 600000;        // people only
  b.first_ready_wait_ms = 600000;  // the players start together
  b.ready_wait_ms = 60000;
  options.config = config;
  std::string error;
  auto server = pellumo::server::GameServer::Create(std::move(options), error);
  if (!server || !server->Start(error)) {
    std::cerr << error << "\n";
    return 1;
  }
  std::cout << Json{{"port", server->port()}}.dump() << std::endl;
  int signal = 0;
  sigwait(&term, &signal);
  server->Stop();
  return 0;
}

void Print(const char* name, const Result& r) {
  std::printf("%-10s players %5d  saturated: events/s %9.0f  p50 %7.2f ms  p99 %7.2f ms\n", name, r.connected,
              r.saturated.eventsPerSecond, r.saturated.p50, r.saturated.p99);
  std::printf("%-10s equal load: events/s %9.0f  p50 %7.3f ms  p99 %7.3f ms  (%ld answers)\n", "", r.paced.eventsPerSecond,
              r.paced.p50, r.paced.p99, r.paced.answers);
  std::printf("%-10s memory/connection %6.1f KB seated, %6.1f KB after playing\n", "", r.kbPerConnection,
              r.kbPerConnectionAfter);
  if (r.finished || r.refused)
    std::printf("%-10s warning: %d battles finished early, %d events refused\n", "", r.finished / 2, r.refused);
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--serve-ours" && i + 2 < argc) return ServeOurs(std::atoi(argv[i + 1]), argv[i + 2]);
    if (i + 1 >= argc) break;
    if (a == "--runs") s.runs = std::atoi(argv[++i]);
    else if (a == "--battles") s.battles = std::atoi(argv[++i]);
    else if (a == "--seconds") s.seconds = std::atoi(argv[++i]);
    else if (a == "--threads") s.threads = std::atoi(argv[++i]);
    else if (a == "--load-threads") s.loadThreads = std::atoi(argv[++i]);
    else if (a == "--share") s.share = std::atof(argv[++i]);
    else if (a == "--think-ms") s.thinkMs = std::atof(argv[++i]);
  }
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--ours-only") s.oursOnly = true;
  std::signal(SIGPIPE, SIG_IGN);
  std::atexit(KillServer);
  std::printf("%d battles (%d connections), %d s measured per phase after 2 s of warm-up; our battle server on %d "
              "thread(s), load on %d; %d run(s)\n",
              s.battles, 2 * s.battles, s.seconds, s.threads, s.loadThreads, s.runs);
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) std::printf("load average at start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);

  const std::string source = PELLUMO_SOURCE_DIR;
  std::vector<Result> refs, ours;
  std::vector<double> thinks;
  for (int run = 0; run < s.runs; ++run) {
    int pacedThinkUs = static_cast<int>(s.thinkMs * 1000);
    if (!s.oursOnly) {
      std::vector<std::string> refSessions;
      for (int i = 0; i < 2 * s.battles; ++i) refSessions.push_back("player-" + std::to_string(i));
      const Child ref = Spawn({"node", source + "/bench/battle_ref_server.js", std::to_string(kMaxQuestions)},
                              source + "/tests/interop/node_modules");
      refs.push_back(Load(ref, refSessions, s, pacedThinkUs));
      Reap(ref.pid);
      std::printf("run %d ", run + 1);
      Print("reference", refs.back());
    } else if (pacedThinkUs == 0) {
      pacedThinkUs = 100000;
    }
    thinks.push_back(pacedThinkUs / 1000.0);

    char dir[] = "/tmp/pellumo_battle_load_XXXXXX";
    if (!mkdtemp(dir)) return 2;
    const Child mine = Spawn({argv[0], "--serve-ours", std::to_string(s.threads), dir}, "");
    const auto sessions = OurSessions(mine.port, 2 * s.battles);
    ours.push_back(Load(mine, sessions, s, pacedThinkUs));
    Reap(mine.pid);
    std::filesystem::remove_all(dir);
    std::printf("run %d ", run + 1);
    Print("pellumo", ours.back());
    std::printf("run %d equal load: thinking %.1f ms per answer\n", run + 1, pacedThinkUs / 1000.0);
    std::fflush(stdout);
  }
  if (getloadavg(load, 3) == 3) std::printf("load average at end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);

  const auto figures = [](const char* name, const std::vector<Result>& rs) {
    std::vector<double> eps, p99, pp50, pp99, kb, kbAfter;
    for (const auto& r : rs) {
      eps.push_back(r.saturated.eventsPerSecond);
      p99.push_back(r.saturated.p99);
      pp50.push_back(r.paced.p50);
      pp99.push_back(r.paced.p99);
      kb.push_back(r.kbPerConnection);
      kbAfter.push_back(r.kbPerConnectionAfter);
    }
    std::printf("%-10s saturated events/s %s, p99 %s ms; equal load p50 %s ms, p99 %s ms; memory/connection %s KB "
                "seated, %s KB after playing\n",
                name, Spread(eps, "%.0f").c_str(), Spread(p99, "%.1f").c_str(), Spread(pp50, "%.3f").c_str(),
                Spread(pp99, "%.3f").c_str(), Spread(kb, "%.1f").c_str(), Spread(kbAfter, "%.1f").c_str());
  };
  std::printf("\nmin / median / max over %d run(s)\n", s.runs);
  if (!s.oursOnly) figures("reference", refs);
  figures("pellumo", ours);
  if (s.oursOnly) return 0;
  std::vector<double> eps, p99, kb, kbAfter;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    eps.push_back(ours[i].saturated.eventsPerSecond / refs[i].saturated.eventsPerSecond);
    p99.push_back(ours[i].paced.p99 / refs[i].paced.p99);
    kb.push_back(ours[i].kbPerConnection / refs[i].kbPerConnection);
    kbAfter.push_back(ours[i].kbPerConnectionAfter / refs[i].kbPerConnectionAfter);
  }
  std::printf("ratios (ours / reference of the same run), min / median / max: saturated events/s %s (goal >= 5)  "
              "p99 at equal load %s (goal <= 0.3)  memory/connection %s seated (goal <= 0.25), %s after playing\n",
              Spread(eps, "%.2f").c_str(), Spread(p99, "%.2f").c_str(), Spread(kb, "%.2f").c_str(),
              Spread(kbAfter, "%.2f").c_str());
  return 0;
}
