// Socket.IO server benchmark: our SocketIoServer against the reference Node.js server, under the
// same load generator. Each client speaks Engine.IO/Socket.IO over a WebSocket and sends "ping"
// events; the server answers each with a "pong" carrying the same payload. Two phases per server:
//  - saturation (closed loop): --clients clients (default 1,000), each sending its next event as
//    soon as the answer to the previous one arrives; events answered per second, p50/p99 round
//    trip, and memory per connection (server RSS with every client connected minus RSS before,
//    divided by the clients);
//  - equal load (open loop): --paced-clients clients (default 5,000) sending at a fixed pace, the
//    same offered load on every server of a run: --share (default 0.5) of the rate the reference
//    reached at saturation in that run (it goes first), or --rate events a second per client when
//    given; p50/p99 round trip.
// Our server runs at each of --threads (default 1,2,4); every run measures the reference and each
// of ours side by side, and the ratios of a run are against the reference of that run. After
// --runs runs (default 3) it prints min/median/max of every figure and ratio.
//
// Usage: socketio_bench [--runs K] [--clients N] [--paced-clients M] [--share F | --rate R] [--seconds S]
//                       [--threads 1,2,4] [--load-threads L] [--phase both|saturate|paced]
//                       [--ours-only]
// Needs node and tests/interop/node_modules (scripts/bootstrap). Each server runs in its own
// process so that its memory can be read from /proc. The load generator writes its WebSocket
// frames by hand (bench/RawWsClient.h) so that it stays far cheaper than the servers it drives.
#include "bench/RawWsClient.h"
#include "bench/ServerProcess.h"
#include "engine/net/SocketIoServer.h"

#include <boost/asio.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using engine::net::Json;

namespace {

using bench::Child;
using bench::g_server;
using bench::KillServer;
using bench::RssKb;
using bench::Spawn;
using bench::Spread;

struct Settings {
  int runs = 3;
  int clients = 1000;        // saturation
  int pacedClients = 5000;   // equal load
  double rate = 0;           // events per client per second at equal load; 0: from --share
  double share = 0.5;        // of the reference's saturated rate, when --rate is not given
  int seconds = 5;           // measured per phase, after 2 s of warm-up
  std::vector<int> threads{1, 2, 4};
  int loadThreads = 4;
  bool saturate = true;
  bool paced = true;
  bool oursOnly = false;
};

struct Stats {
  std::atomic<int> connected{0};
  std::atomic<bool> sending{false};
  std::atomic<bool> measuring{false};
  std::mutex mutex;
  std::vector<double> rttMs;
  std::atomic<long> answered{0};
};

long NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// One simulated client. Closed loop: the next event goes out when the answer to the last one
// arrives; open loop: one event per period.
class LoadClient final : public bench::RawWsClient {
 public:
  LoadClient(asio::io_context& io, Stats& stats, std::chrono::microseconds period)
      : RawWsClient(io), timer_(io), stats_(stats), period_(period) {}

 protected:
  void OnStop() override { timer_.cancel(); }

  void OnMessage(std::string_view m) override {
    if (m == "2") return Send("3");
    if (m.rfind("0{", 0) == 0) return Send("40");
    if (m.rfind("40{", 0) == 0) {
      ++stats_.connected;
      if (period_.count() == 0) return SendPing();  // closed loop
      // Spread the clients over one period so that the load is even.
      static thread_local std::mt19937 rng{std::random_device{}()};
      next_ = Clock::now() + std::chrono::microseconds(std::uniform_int_distribution<long>(0, period_.count())(rng));
      return Tick();
    }
    if (m.rfind("42[\"pong\"", 0) == 0) {
      const std::size_t t = m.find("\"t\":");
      if (t == std::string_view::npos) return;
      const long sent = std::strtol(m.data() + t + 4, nullptr, 10);
      if (stats_.measuring) {
        ++stats_.answered;
        const double ms = static_cast<double>(NowUs() - sent) / 1000.0;
        std::lock_guard lock(stats_.mutex);
        stats_.rttMs.push_back(ms);
      }
      if (period_.count() == 0) SendPing();
    }
  }

 private:
  std::shared_ptr<LoadClient> Self() { return std::static_pointer_cast<LoadClient>(shared_from_this()); }

  void SendPing() {
    if (stopped()) return;
    if (!stats_.sending) {
      // Not yet (or no longer) sending: look again shortly.
      timer_.expires_after(std::chrono::milliseconds(20));
      timer_.async_wait([self = Self()](boost::system::error_code ec) {
        if (!ec) self->SendPing();
      });
      return;
    }
    Send("42[\"ping\",{\"t\":" + std::to_string(NowUs()) + ",\"pad\":\"answer-question-7\"}]");
  }

  void Tick() {
    timer_.expires_at(next_);
    timer_.async_wait([self = Self()](boost::system::error_code ec) {
      if (ec || self->stopped()) return;
      if (self->stats_.sending) self->Send("42[\"ping\",{\"t\":" + std::to_string(NowUs()) + ",\"pad\":\"answer-question-7\"}]");
      self->next_ += self->period_;
      self->Tick();
    });
  }

  asio::steady_timer timer_;
  Stats& stats_;
  std::chrono::microseconds period_;  // 0: closed loop
  Clock::time_point next_;
};

void Reap(const Child& child) {
  kill(child.pid, SIGKILL);
  waitpid(child.pid, nullptr, 0);
  g_server = -1;
}

struct Phase {
  double eventsPerSecond = 0;
  double p50 = 0;
  double p99 = 0;
  double kbPerConnection = 0;
  int connected = 0;
};

// `clients` clients against `server`; `rate` (events a second per client) 0 runs the closed loop.
Phase Load(const Child& server, const Settings& s, int clients, double rate) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let the server settle
  const long idleKb = RssKb(server.pid);
  Stats stats;
  std::vector<std::unique_ptr<asio::io_context>> ios;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  std::vector<std::thread> threads;
  for (int i = 0; i < std::max(1, s.loadThreads); ++i) {
    ios.push_back(std::make_unique<asio::io_context>(1));
    guards.push_back(asio::make_work_guard(*ios.back()));
  }
  for (auto& io : ios) threads.emplace_back([&io] { io->run(); });
  const tcp::endpoint at(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.port));
  std::vector<std::shared_ptr<LoadClient>> all;
  const auto period = rate > 0 ? std::chrono::microseconds(static_cast<long>(1e6 / rate)) : std::chrono::microseconds(0);
  for (int i = 0; i < clients; ++i) {
    all.push_back(std::make_shared<LoadClient>(*ios[static_cast<std::size_t>(i) % ios.size()], stats, period));
    all.back()->Start(at);
    if (i % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // no SYN flood
  }
  const auto connectDeadline = Clock::now() + std::chrono::seconds(60);
  while (stats.connected < clients && Clock::now() < connectDeadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long connectedKb = RssKb(server.pid);

  stats.sending = true;
  std::this_thread::sleep_for(std::chrono::seconds(2));  // warm-up
  stats.measuring = true;
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(s.seconds));
  stats.measuring = false;
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  stats.sending = false;

  for (auto& c : all) c->Stop();
  guards.clear();
  for (auto& t : threads) t.join();

  Phase r;
  r.connected = stats.connected;
  r.eventsPerSecond = static_cast<double>(stats.answered) / elapsed;
  auto& v = stats.rttMs;
  std::sort(v.begin(), v.end());
  if (!v.empty()) {
    r.p50 = v[v.size() / 2];
    r.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
  }
  r.kbPerConnection = static_cast<double>(connectedKb - idleKb) / std::max(1, r.connected);
  if (r.connected < clients) std::fprintf(stderr, "warning: only %d of %d clients connected\n", r.connected, clients);
  return r;
}

int ServeOurs(int threads) {
  // SIGTERM ends the server cleanly (for profilers that write their findings at exit); the pool's
  // threads inherit the blocked mask.
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &term, nullptr);
  engine::net::SocketIoServerOptions options;
  options.threads = threads;
  engine::net::SocketIoServer server(options);
  server.Of("/").OnConnection([](const std::shared_ptr<engine::net::ServerSocket>& socket) {
    engine::net::ServerSocket* raw = socket.get();
    socket->On("ping", [raw](const Json& args, const engine::net::ServerSocket::Ack&) { raw->Emit("pong", args); });
  });
  const auto port = server.Listen("127.0.0.1", 0);
  if (!port) return 1;
  std::cout << Json{{"port", *port}}.dump() << std::endl;
  int signal = 0;
  sigwait(&term, &signal);
  return 0;
}

// One server configuration's figures in one run.
struct Figures {
  Phase saturated;
  Phase paced;
};

std::vector<int> ParseList(const std::string& text) {
  std::vector<int> out;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = text.find(',', at);
    const std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (!part.empty()) out.push_back(std::atoi(part.c_str()));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--serve-ours" && i + 1 < argc) return ServeOurs(std::atoi(argv[i + 1]));
    if (a == "--ours-only") {
      s.oursOnly = true;
      continue;
    }
    if (i + 1 >= argc) break;
    const std::string v = argv[++i];
    if (a == "--runs") s.runs = std::atoi(v.c_str());
    else if (a == "--clients") s.clients = std::atoi(v.c_str());
    else if (a == "--paced-clients") s.pacedClients = std::atoi(v.c_str());
    else if (a == "--rate") s.rate = std::atof(v.c_str());
    else if (a == "--share") s.share = std::atof(v.c_str());
    else if (a == "--seconds") s.seconds = std::atoi(v.c_str());
    else if (a == "--threads") s.threads = ParseList(v);
    else if (a == "--load-threads") s.loadThreads = std::atoi(v.c_str());
    else if (a == "--phase") {
      s.saturate = v != "paced";
      s.paced = v != "saturate";
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::atexit(KillServer);
  std::printf("saturation: %d clients, closed loop; equal load: %d clients; %d s measured per phase after 2 s of "
              "warm-up; load on %d thread(s); %d run(s)\n",
              s.clients, s.pacedClients, s.seconds, s.loadThreads, s.runs);
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) std::printf("load average at start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);

  const std::string source = PELLUMO_SOURCE_DIR;
  std::vector<std::string> names;
  if (!s.oursOnly) names.push_back("reference");
  for (int t : s.threads) names.push_back("ours x" + std::to_string(t));
  std::map<std::string, std::vector<Figures>> all;

  const auto spawn = [&](const std::string& name) {
    if (name == "reference") return Spawn({"node", source + "/bench/socketio_ref_server.js"}, source + "/tests/interop/node_modules");
    return Spawn({argv[0], "--serve-ours", name.substr(name.find('x') + 1)}, "");
  };
  for (int run = 0; run < s.runs; ++run) {
    double rate = s.rate;  // per paced client, the same for every server of this run
    for (const auto& name : names) {
      Figures f;
      if (s.saturate) {
        const Child child = spawn(name);
        f.saturated = Load(child, s, s.clients, 0);
        Reap(child);
      }
      if (rate <= 0) {
        rate = f.saturated.eventsPerSecond > 0 ? s.share * f.saturated.eventsPerSecond / s.pacedClients : 10;
        std::printf("run %d equal load: %.0f events/s offered (%.2f a second per client)\n", run + 1, rate * s.pacedClients, rate);
      }
      if (s.paced) {
        const Child child = spawn(name);
        f.paced = Load(child, s, s.pacedClients, rate);
        Reap(child);
      }
      std::printf("run %d %-10s saturated: events/s %9.0f  p50 %7.3f ms  p99 %7.3f ms  memory/connection %5.1f KB | "
                  "equal load: events/s %8.0f  p50 %7.3f ms  p99 %7.3f ms\n",
                  run + 1, name.c_str(), f.saturated.eventsPerSecond, f.saturated.p50, f.saturated.p99,
                  f.saturated.kbPerConnection, f.paced.eventsPerSecond, f.paced.p50, f.paced.p99);
      std::fflush(stdout);
      all[name].push_back(f);
    }
  }
  if (getloadavg(load, 3) == 3) std::printf("load average at end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);

  std::printf("\nmin / median / max over %d run(s)\n", s.runs);
  for (const auto& name : names) {
    std::vector<double> eps, p50, p99, kb, pp50, pp99;
    for (const auto& f : all[name]) {
      eps.push_back(f.saturated.eventsPerSecond);
      p50.push_back(f.saturated.p50);
      p99.push_back(f.saturated.p99);
      kb.push_back(f.saturated.kbPerConnection);
      pp50.push_back(f.paced.p50);
      pp99.push_back(f.paced.p99);
    }
    std::printf("%-10s saturated events/s %s, p99 %s ms, memory/connection %s KB; equal load p50 %s ms, p99 %s ms\n",
                name.c_str(), Spread(eps, "%.0f").c_str(), Spread(p99, "%.2f").c_str(), Spread(kb, "%.1f").c_str(),
                Spread(pp50, "%.3f").c_str(), Spread(pp99, "%.3f").c_str());
  }
  if (s.oursOnly) return 0;
  std::printf("\nratios ours / reference of the same run, min / median / max\n");
  const auto& ref = all["reference"];
  for (const auto& name : names) {
    if (name == "reference") continue;
    std::vector<double> eps, kb, pp99, sp99;
    const auto& ours = all[name];
    for (std::size_t i = 0; i < ours.size(); ++i) {
      if (ref[i].saturated.eventsPerSecond > 0) eps.push_back(ours[i].saturated.eventsPerSecond / ref[i].saturated.eventsPerSecond);
      if (ref[i].saturated.kbPerConnection > 0) kb.push_back(ours[i].saturated.kbPerConnection / ref[i].saturated.kbPerConnection);
      if (ref[i].saturated.p99 > 0) sp99.push_back(ours[i].saturated.p99 / ref[i].saturated.p99);
      if (ref[i].paced.p99 > 0) pp99.push_back(ours[i].paced.p99 / ref[i].paced.p99);
    }
    std::printf("%-10s saturated events/s %s  (saturated p99 %s)  equal-load p99 %s  memory/connection %s\n", name.c_str(),
                Spread(eps, "%.2f").c_str(), Spread(sp99, "%.2f").c_str(), Spread(pp99, "%.2f").c_str(),
                Spread(kb, "%.2f").c_str());
  }
  std::printf("goals: events/s >= 1.5 on 1 thread and >= 5 on 4; equal-load p99 <= 0.3; memory/connection <= 0.25\n");
  return 0;
}
