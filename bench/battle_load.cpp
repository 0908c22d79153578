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
// Usage: battle_load [--battles N] [--seconds S] [--threads T] [--load-threads L] [--share F]
//                    [--ours-only [--think-ms MS]]
// Needs node and tests/interop/node_modules (scripts/bootstrap).
#include "protocol/wire/BodyCipher.h"
#include "server/GameServer.h"
#include "server/http/LoopbackClient.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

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
#include <mutex>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using pellumo::wire::Json;

namespace {

constexpr const char* kBodyKey = "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a";
constexpr const char* kTkKey = "6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b";
constexpr int kMaxQuestions = 10000;

struct Settings {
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

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// One player on a raw WebSocket speaking Engine.IO/Socket.IO.
class Seat : public std::enable_shared_from_this<Seat> {
 public:
  Seat(asio::io_context& io, Shared& shared, std::string session)
      : ws_(asio::make_strand(io)), timer_(ws_.get_executor()), shared_(shared), session_(std::move(session)),
        ownResult_("\"session_id\":\"" + session_ + "\"") {}

  void Start(const tcp::endpoint& at) {
    beast::get_lowest_layer(ws_).async_connect(at, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->Fail("connect", ec);
      beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true));
      self->ws_.async_handshake("127.0.0.1", "/socket.io/?EIO=4&transport=websocket", [self](beast::error_code ec2) {
        if (ec2) return self->Fail("handshake", ec2);
        self->Read();
      });
    });
  }

  void Stop() {
    asio::post(ws_.get_executor(), [self = shared_from_this()] {
      self->stopped_ = true;
      self->timer_.cancel();
      beast::error_code ignored;
      beast::get_lowest_layer(self->ws_).socket().close(ignored);
    });
  }

 private:
  void Fail(const char* what, beast::error_code ec) {
    if (!stopped_) std::cerr << "player: " << what << ": " << ec.message() << "\n";
  }

  void Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->Fail("read", ec);
      const std::string frame = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      self->OnFrame(frame);
      self->Read();
    });
  }

  void OnFrame(const std::string& f) {
    if (f == "2") return Send("3");
    if (StartsWith(f, "0{")) return Send("40");
    if (StartsWith(f, "40{")) {
      ++shared_.connected;
      return Event("42[\"matching\",{\"session_id\":\"" + session_ + "\",\"version_code\":6}]");
    }
    if (!StartsWith(f, "42")) return;
    if (shared_.measuring) ++shared_.events;
    if (StartsWith(f, "42[\"answerResult\"")) {
      if (f.find(ownResult_) != std::string::npos && shared_.measuring) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - answeredAt_).count();
        std::lock_guard lock(shared_.mutex);
        shared_.latencyMs.push_back(ms);
      }
      if (f.find("\"end\":1") != std::string::npos) Ready(index_);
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
      timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (!ec && !self->stopped_) self->Answer();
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

  void WaitForGo() {
    if (shared_.go) return Ready(0);
    timer_.expires_after(std::chrono::milliseconds(20));
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec && !self->stopped_) self->WaitForGo();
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

  void Event(std::string text) {
    if (shared_.measuring) ++shared_.events;
    Send(std::move(text));
  }

  void Send(std::string text) {
    outbox_.push_back(std::move(text));
    if (outbox_.size() == 1) Write();
  }

  void Write() {
    ws_.text(true);
    ws_.async_write(asio::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->Fail("write", ec);
      self->outbox_.pop_front();
      if (!self->outbox_.empty()) self->Write();
    });
  }

  websocket::stream<beast::tcp_stream> ws_;
  asio::steady_timer timer_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  Shared& shared_;
  const std::string session_;
  const std::string ownResult_;
  std::string room_;
  int index_ = 0;
  int questionId_ = 0;
  int answer_ = 0;
  Clock::time_point answeredAt_;
  bool stopped_ = false;
};

long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

struct Child {
  pid_t pid = -1;
  int port = 0;
};

// The server process running now, killed if this program exits early.
pid_t g_server = -1;
void KillServer() {
  if (g_server > 0) kill(g_server, SIGKILL);
}

Child Spawn(std::vector<std::string> argv, const std::string& nodePath) {
  int out[2];
  if (pipe(out) != 0) std::exit(2);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    if (!nodePath.empty()) setenv("NODE_PATH", nodePath.c_str(), 1);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  g_server = pid;
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  close(out[0]);
  const Json j = Json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.contains("port")) {
    std::cerr << "server did not start: " << line << "\n";
    std::exit(2);
  }
  return {pid, j["port"].get<int>()};
}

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
  asio::io_context io;
  auto guard = asio::make_work_guard(io);
  std::vector<std::thread> threads;
  for (int i = 0; i < s.loadThreads; ++i) threads.emplace_back([&] { io.run(); });
  const tcp::endpoint at(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.port));
  std::vector<std::shared_ptr<Seat>> seats;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    seats.push_back(std::make_shared<Seat>(io, shared, sessions[i]));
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
  guard.reset();
  for (auto& t : threads) t.join();
  r.finished = shared.finished;
  r.refused = shared.refused;
  return r;
}

int ServeOurs(int threads, const std::string& dir) {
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
  for (;;) pause();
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
    if (a == "--battles") s.battles = std::atoi(argv[++i]);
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
              "thread(s), load on %d\n",
              s.battles, 2 * s.battles, s.seconds, s.threads, s.loadThreads);

  const std::string source = PELLUMO_SOURCE_DIR;
  int pacedThinkUs = static_cast<int>(s.thinkMs * 1000);
  Result b;
  if (!s.oursOnly) {
    std::vector<std::string> refSessions;
    for (int i = 0; i < 2 * s.battles; ++i) refSessions.push_back("player-" + std::to_string(i));
    const Child ref = Spawn({"node", source + "/bench/battle_ref_server.js", std::to_string(kMaxQuestions)},
                            source + "/tests/interop/node_modules");
    b = Load(ref, refSessions, s, pacedThinkUs);
    kill(ref.pid, SIGKILL);
    waitpid(ref.pid, nullptr, 0);
    Print("reference", b);
  } else if (pacedThinkUs == 0) {
    pacedThinkUs = 100000;
  }

  char dir[] = "/tmp/pellumo_battle_load_XXXXXX";
  if (!mkdtemp(dir)) return 2;
  const Child ours = Spawn({argv[0], "--serve-ours", std::to_string(s.threads), dir}, "");
  const auto sessions = OurSessions(ours.port, 2 * s.battles);
  const Result a = Load(ours, sessions, s, pacedThinkUs);
  kill(ours.pid, SIGKILL);
  waitpid(ours.pid, nullptr, 0);
  std::filesystem::remove_all(dir);
  Print("pellumo", a);
  if (s.oursOnly) return 0;

  std::printf("equal load: thinking %.1f ms per answer\n", pacedThinkUs / 1000.0);
  std::printf("ratios (ours / reference): saturated events/s %.2f (goal >= 5)  p99 at equal load %.2f (goal <= 0.3)  "
              "memory/connection %.2f seated, %.2f after playing (goal <= 0.25)\n",
              a.saturated.eventsPerSecond / b.saturated.eventsPerSecond, a.paced.p99 / b.paced.p99,
              a.kbPerConnection / b.kbPerConnection, a.kbPerConnectionAfter / b.kbPerConnectionAfter);
  return 0;
}
