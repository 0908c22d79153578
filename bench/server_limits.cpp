// The game server under the floods it must survive, with the figures that show it holds:
//   buckets      100,000 requests, each with its own random 15 KB Authorization header: resident
//                memory before and after, and the rate limiter's bucket count; then the limiter
//                alone fed 100,000 unique 15 KB keys
//   at the cap   connections held open (half a request each, reopened as soon as the server
//                drops them) beyond the connection cap, while /healthz is asked on fresh
//                connections: answered share and latency
//   descriptors  a pellumo-server whose descriptor limit is cut below what it holds, flooded with
//                connections: its CPU use while accept fails with EMFILE, and how long a health
//                check then waits for its answer
//
// usage: server_limits [--requests N] [--seconds S]
#include "protocol/wire/BodyCipher.h"
#include "server/GameServer.h"
#include "server/http/LoopbackClient.h"
#include "server/ops/RateLimiter.h"
#include "tests/support/ServerChild.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace pellumo;
using Json = wire::Json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

long ResidentKb(pid_t pid = 0) {
  std::ifstream in(pid ? "/proc/" + std::to_string(pid) + "/status" : std::string("/proc/self/status"));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

std::string RandomText(std::mt19937_64& rng, std::size_t length) {
  static const char* digits = "0123456789abcdef";
  std::string out(length, '0');
  for (char& c : out) c = digits[rng() % 16];
  return out;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

// A non-blocking TCP connection from `source` to 127.0.0.1:`port`; -1 when it cannot be made.
int Connect(unsigned short port, const std::string& source) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// One /healthz on a fresh connection: its status (0 when none came within `cap_s`) and the
// milliseconds it took.
struct Health {
  int status = 0;
  double ms = 0;
};

Health HealthCheck(unsigned short port, double cap_s) {
  const auto start = Clock::now();
  Health health;
  const int fd = Connect(port, "127.0.0.1");
  if (fd < 0) return health;
  const std::string request = "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  char buffer[512];
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const double left = cap_s - std::chrono::duration<double>(Clock::now() - start).count();
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left * 1000)) <= 0) break;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;  // the answer is complete when the server closes (Connection: close)
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (answer.rfind("HTTP/1.1 ", 0) == 0) health.status = std::atoi(answer.c_str() + 9);
  health.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return health;
}

struct Keys {
  wire::KeySet set{wire::RandomKey(), wire::RandomKey(), wire::RandomKey()};
};

std::unique_ptr<server::GameServer> StartServer(const fs::path& dir, const Keys& keys, const server::GameConfig& config) {
  server::ServerOptions options;
  options.data_dir = dir.string();
  options.keys = keys.set;
  options.config = config;
  options.log_level = server::LogLevel::WARN;
  options.log_file = std::tmpfile();  // refusals are logged in aggregate; kept out of the figures
  std::string error;
  auto server = server::GameServer::Create(std::move(options), error);
  if (!server || !server->Start(error)) {
    std::fprintf(stderr, "server_limits: %s\n", error.c_str());
    std::exit(1);
  }
  return server;
}

void Buckets(const fs::path& dir, int requests) {
  const Keys keys;
  auto server = StartServer(dir / "buckets", keys, server::GameConfig{});  // the shipped limits
  const wire::BodyCipher cipher(keys.set.body_key);
  const std::string body = cipher.Encrypt(Json{{"version_code", 6}, {"user_id", 1}, {"time", std::time(nullptr)}}.dump());
  const long before = ResidentKb();
  constexpr int kThreads = 8;
  std::atomic<int> next{0};
  std::atomic<int> refusedAuth{0};
  std::atomic<int> limited{0};
  std::atomic<int> other{0};
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::mt19937_64 rng(static_cast<std::uint64_t>(t) + 1);
      server::LoopbackClient client("127.0.0.1", server->port());
      while (next.fetch_add(1) < requests) {
        const auto response = client.Send("POST", "/game/config", {{"Authorization", RandomText(rng, 15000)}, {"tk", "0"}}, body);
        const Json answer = Json::parse(response.body, nullptr, false);
        const int code = answer.is_object() ? answer.value("code", -1) : -1;
        (code == 9001 ? refusedAuth : code == 9006 ? limited : other)++;
      }
    });
  for (auto& thread : threads) thread.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const long after = ResidentKb();
  std::printf("buckets: %d requests with unique 15 KB Authorization headers in %.1f s\n", requests, seconds);
  std::printf("  answers: %d unauthorized, %d rate limited (the address's bucket), %d other\n", refusedAuth.load(),
              limited.load(), other.load());
  std::printf("  rate-limit buckets after: %zu\n", server->rate_limit_buckets());
  std::printf("  server process resident memory: %.1f MB before, %.1f MB after (+%.1f MB)\n", before / 1024.0,
              after / 1024.0, (after - before) / 1024.0);
  server->Stop();

  // The limiter alone, as if every request had been verified under its own key.
  server::RateLimiter::Options options;
  server::RateLimiter limiter(options);
  std::mt19937_64 rng(99);
  const long alone = ResidentKb();
  for (int i = 0; i < requests; ++i) limiter.Allow(RandomText(rng, 15000));
  std::printf("  limiter alone, %d unique 15 KB keys: %zu buckets (cap %zu), +%.1f MB\n", requests, limiter.size(),
              options.max_buckets, (ResidentKb() - alone) / 1024.0);
}

void AtTheCap(const fs::path& dir, double seconds) {
  const Keys keys;
  server::GameConfig config;
  config.server.max_connections = 512;
  auto server = StartServer(dir / "cap", keys, config);
  const unsigned short port = server->port();
  // 6 attacking addresses x 100 connections (the per-address cap) = 600, above the cap of 512.
  constexpr int kAddresses = 6;
  constexpr int kPerAddress = 100;
  std::atomic<bool> stop{false};
  std::atomic<long> reopened{0};
  std::vector<std::thread> attackers;
  for (int a = 0; a < kAddresses; ++a)
    attackers.emplace_back([&, a] {
      const std::string source = "127.0.1." + std::to_string(a + 1);
      std::vector<int> fds;
      while (!stop) {
        // Drop what the server closed, then top up to the address's share.
        std::vector<pollfd> polls;
        for (int fd : fds) polls.push_back({fd, POLLIN, 0});
        ::poll(polls.data(), polls.size(), 0);
        std::vector<int> open;
        for (const auto& p : polls) {
          char c;
          if ((p.revents & (POLLIN | POLLHUP | POLLERR)) && ::recv(p.fd, &c, 1, MSG_DONTWAIT) <= 0) {
            ::close(p.fd);
          } else {
            open.push_back(p.fd);
          }
        }
        fds = std::move(open);
        while (static_cast<int>(fds.size()) < kPerAddress && !stop) {
          const int fd = Connect(port, source);
          if (fd < 0) break;
          ::send(fd, "GET /metr", 9, MSG_NOSIGNAL);  // half a request, never finished
          fds.push_back(fd);
          ++reopened;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      for (int fd : fds) ::close(fd);
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::vector<double> latencies;
  int checks = 0;
  int answered = 0;
  int peak = 0;
  const auto start = Clock::now();
  while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
    peak = std::max(peak, server->connections());
    ++checks;
    const Health health = HealthCheck(port, 5);
    if (health.status == 200) {
      ++answered;
      latencies.push_back(health.ms);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  stop = true;
  for (auto& thread : attackers) thread.join();
  std::printf("at the cap: %d idle connections wanted against a cap of %d, for %.0f s\n", kAddresses * kPerAddress,
              server->connection_cap(), seconds);
  std::printf("  connections open (peak seen): %d; attacker connections opened: %ld; evicted: %llu\n", peak,
              reopened.load(), static_cast<unsigned long long>(server->metrics().RefusedCount("connection_evicted")));
  std::printf("  /healthz answered: %d of %d; latency p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", answered, checks,
              Percentile(latencies, 0.5), Percentile(latencies, 0.99), Percentile(latencies, 1.0));
  server->Stop();
}

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::atol(field.c_str());
    if (i == 15) break;
  }
  return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

void Descriptors(const fs::path& dir) {
  const Keys keys;
  const fs::path data = dir / "descriptors";
  fs::create_directories(data);
  const std::string configPath = (data / "config.json").string();
  std::ofstream(configPath) << Json{{"server", {{"max_connections", 2000}, {"max_connections_per_address", 0}}},
                                    {"keys",
                                     {{"body_key", wire::KeyToHex(keys.set.body_key)},
                                      {"tk_key", wire::KeyToHex(keys.set.tk_key)},
                                      {"offerwall_secret", wire::KeyToHex(keys.set.offerwall_secret)}}}}
                                   .dump();
  const fs::path binary = fs::canonical("/proc/self/exe").parent_path().parent_path() / "server" / "pellumo-server";
  const auto server = pellumo::test::SpawnServer({binary.string(), "--port", "0", "--data", (data / "db").string(),
                                                  "--config", configPath, "--log-level", "off"});
  if (server.port == 0) {
    std::printf("descriptors: %s did not start\n", binary.c_str());
    if (server.pid > 0) {
      ::kill(server.pid, SIGKILL);
      ::waitpid(server.pid, nullptr, 0);
    }
    return;
  }
  const pid_t pid = server.pid;
  const unsigned short port = server.port;
  std::vector<int> idle;
  for (int i = 0; i < 50; ++i) idle.push_back(Connect(port, "127.0.2.1"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Cut the server's descriptor limit to what it holds now: its next accept fails with EMFILE.
  std::size_t held = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) ++held;
  rlimit limit{held, held};
  const bool cut = ::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr) == 0;
  std::vector<int> flood;
  for (int i = 0; i < 100; ++i) flood.push_back(Connect(port, "127.0.2.2"));
  const double cpuBefore = CpuSeconds(pid);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const double cpu = (CpuSeconds(pid) - cpuBefore) / 3.0;
  const Health health = HealthCheck(port, 30);
  std::printf("descriptors: limit cut to the %zu descriptors held (%s), 50 idle and 100 new connections\n", held,
              cut ? "prlimit" : "prlimit FAILED");
  std::printf("  server CPU while accept fails: %.1f%% of a core\n", cpu * 100);
  if (health.status != 0) {
    // 503 is the truth here: without a free descriptor the storage probe cannot open its file.
    std::printf("  /healthz behind the 100 queued connections answered %d in %.0f ms\n", health.status, health.ms);
  } else {
    std::printf("  /healthz not answered within 30 s\n");
  }
  for (int fd : idle) ::close(fd);
  for (int fd : flood) ::close(fd);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  int requests = 100000;
  double seconds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--requests") requests = std::atoi(argv[i + 1]);
    if (flag == "--seconds") seconds = std::atof(argv[i + 1]);
  }
  std::signal(SIGPIPE, SIG_IGN);
  // The attackers and the server share this process's descriptors.
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  const fs::path dir = fs::temp_directory_path() / ("pellumo_limits_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  Buckets(dir, requests);
  AtTheCap(dir, seconds);
  Descriptors(dir);
  fs::remove_all(dir);
  return 0;
}
