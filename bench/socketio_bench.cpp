// Socket.IO server benchmark: our SocketIoServer against the reference Node.js server, under the
// same load generator. N clients (default 1,000) each send 10 "ping" events a second; the server
// answers each with a "pong" carrying the same payload. Reported per server: events answered per
// second, p50 and p99 round trip, and memory per connection (server RSS after connecting minus
// RSS before, divided by the number of clients); then our figures as ratios of the reference's.
//
// Usage: socketio_bench [--clients N] [--rate R] [--seconds S] [--threads T]
// Needs node and tests/interop/node_modules (scripts/bootstrap). Each server runs in its own
// process so that its memory can be read from /proc.
#include "engine/net/SocketIoServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <deque>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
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
using engine::net::Json;

namespace {

struct Settings {
  int clients = 1000;
  int rate = 10;  // events per client per second
  int seconds = 10;
  int threads = 1;  // of our server
};

struct Stats {
  std::atomic<int> connected{0};
  std::atomic<long> answered{0};
  std::atomic<bool> measuring{false};
  std::atomic<bool> sending{false};
  std::mutex mutex;
  std::vector<double> rttMs;
};

// One simulated game client speaking Engine.IO/Socket.IO over a raw WebSocket.
class LoadClient : public std::enable_shared_from_this<LoadClient> {
 public:
  LoadClient(asio::io_context& io, Stats& stats, std::chrono::microseconds period)
      : ws_(asio::make_strand(io)), timer_(ws_.get_executor()), stats_(stats), period_(period) {}

  void Start(const tcp::endpoint& at) {
    beast::get_lowest_layer(ws_).async_connect(at, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->Fail("connect", ec);
      self->ws_.async_handshake("127.0.0.1", "/socket.io/?EIO=4&transport=websocket",
                                [self](beast::error_code ec2) {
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
    if (!stopped_) std::cerr << "load client: " << what << ": " << ec.message() << "\n";
  }

  void Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->Fail("read", ec);
      std::string frame = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      self->OnFrame(frame);
      self->Read();
    });
  }

  void OnFrame(const std::string& f) {
    if (f == "2") return Send("3");
    if (f.rfind("0{", 0) == 0) return Send("40");
    if (f.rfind("40{", 0) == 0) {
      ++stats_.connected;
      // Spread the clients over one period so the load is even.
      static thread_local std::mt19937 rng{std::random_device{}()};
      next_ = Clock::now() + std::chrono::microseconds(std::uniform_int_distribution<long>(0, period_.count())(rng));
      return Tick();
    }
    if (f.rfind("42[\"pong\"", 0) == 0) {
      const Json args = Json::parse(f.substr(2), nullptr, false);
      if (args.is_discarded() || args.size() < 2) return;
      const auto sent = Clock::time_point(std::chrono::microseconds(args[1]["t"].get<long>()));
      if (!stats_.measuring) return;
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
      ++stats_.answered;
      std::lock_guard lock(stats_.mutex);
      stats_.rttMs.push_back(ms);
    }
  }

  void Tick() {
    timer_.expires_at(next_);
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec || self->stopped_) return;
      if (self->stats_.sending) {
        const long t = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
        self->Send("42[\"ping\",{\"t\":" + std::to_string(t) + ",\"pad\":\"answer-question-7\"}]");
      }
      self->next_ += self->period_;
      self->Tick();
    });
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
  Stats& stats_;
  std::chrono::microseconds period_;
  Clock::time_point next_;
  bool stopped_ = false;
};

long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// A child process whose first output line is {"port": N}.
struct Child {
  pid_t pid = -1;
  int port = 0;
};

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

struct Result {
  double eventsPerSecond = 0;
  double p50 = 0;
  double p99 = 0;
  double kbPerConnection = 0;
  int connected = 0;
};

Result Load(const Child& server, const Settings& s) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let the server settle
  const long idleKb = RssKb(server.pid);
  Stats stats;
  asio::io_context io;
  auto guard = asio::make_work_guard(io);
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) threads.emplace_back([&] { io.run(); });
  const tcp::endpoint at(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.port));
  std::vector<std::shared_ptr<LoadClient>> clients;
  const auto period = std::chrono::microseconds(1000000 / s.rate);
  for (int i = 0; i < s.clients; ++i) {
    clients.push_back(std::make_shared<LoadClient>(io, stats, period));
    clients.back()->Start(at);
    if (i % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // no SYN flood
  }
  const auto connectDeadline = Clock::now() + std::chrono::seconds(30);
  while (stats.connected < s.clients && Clock::now() < connectDeadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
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

  for (auto& c : clients) c->Stop();
  guard.reset();
  for (auto& t : threads) t.join();

  Result r;
  r.connected = stats.connected;
  r.eventsPerSecond = static_cast<double>(stats.answered) / elapsed;
  auto& v = stats.rttMs;
  std::sort(v.begin(), v.end());
  if (!v.empty()) {
    r.p50 = v[v.size() / 2];
    r.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
  }
  r.kbPerConnection = static_cast<double>(connectedKb - idleKb) / std::max(1, r.connected);
  return r;
}

int ServeOurs(int threads) {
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
  for (;;) pause();
}

void Print(const char* name, const Result& r) {
  std::printf("%-10s clients %5d  events/s %9.1f  p50 %7.3f ms  p99 %7.3f ms  memory/connection %6.1f KB\n", name,
              r.connected, r.eventsPerSecond, r.p50, r.p99, r.kbPerConnection);
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--serve-ours") return ServeOurs(std::atoi(argv[i + 1]));
    if (a == "--clients") s.clients = std::atoi(argv[++i]);
    else if (a == "--rate") s.rate = std::atoi(argv[++i]);
    else if (a == "--seconds") s.seconds = std::atoi(argv[++i]);
    else if (a == "--threads") s.threads = std::atoi(argv[++i]);
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::printf("%d clients x %d events/s, %d s measured after 2 s of warm-up; our server on %d thread(s)\n",
              s.clients, s.rate, s.seconds, s.threads);

  const Child ours = Spawn({argv[0], "--serve-ours", std::to_string(s.threads)}, "");
  const Result a = Load(ours, s);
  kill(ours.pid, SIGKILL);
  waitpid(ours.pid, nullptr, 0);
  Print("pellumo", a);

  const std::string source = PELLUMO_SOURCE_DIR;
  const Child ref = Spawn({"node", source + "/bench/socketio_ref_server.js"}, source + "/tests/interop/node_modules");
  const Result b = Load(ref, s);
  kill(ref.pid, SIGKILL);
  waitpid(ref.pid, nullptr, 0);
  Print("reference", b);

  std::printf("ratios (ours / reference): events/s %.3g  p50 %.3g  p99 %.3g  memory/connection %.3g\n",
              a.eventsPerSecond / b.eventsPerSecond, a.p50 / b.p50, a.p99 / b.p99,
              a.kbPerConnection / b.kbPerConnection);
  return 0;
}
