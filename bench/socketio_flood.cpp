// What one peer that never reads costs our Socket.IO server: the peer sends "echo" events with a
// 64 KB argument as fast as the server takes them and reads none of the answers. Reported: the
// server's peak memory over its idle figure, what the peer sent, and whether (and when) the server
// closed the session. Run once with the default send queue limit and once without a limit
// (--queue 0), which is how the server behaved before the limit existed; that run stops itself
// once the server has grown by 512 MB.
//
// Usage: socketio_flood [--queue BYTES] [--seconds S]
// The server runs in a child process so that its memory can be read from /proc.
#include "bench/ServerProcess.h"
#include "engine/net/SocketIoServer.h"
#include "tests/net/RawPeer.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using engine::net::Json;

using bench::RssKb;

// Forks the echo server; returns its pid and port.
std::pair<pid_t, std::uint16_t> StartServer(std::size_t queueLimit) {
  int out[2];
  if (pipe(out) != 0) std::exit(2);
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    engine::net::SocketIoServerOptions options;
    options.maxSendQueueBytes = queueLimit;
    engine::net::SocketIoServer server(options);
    server.Of("/").OnConnection([](const std::shared_ptr<engine::net::ServerSocket>& s) {
      engine::net::ServerSocket* raw = s.get();
      s->On("echo", [raw](const Json& args, const engine::net::ServerSocket::Ack&) { raw->Emit("echo-back", args); });
    });
    const auto port = server.Listen("127.0.0.1", 0);
    const std::uint16_t p = port.value_or(0);
    if (write(out[1], &p, sizeof p) != sizeof p) _exit(1);
    for (;;) pause();
  }
  close(out[1]);
  std::uint16_t port = 0;
  if (read(out[0], &port, sizeof port) != sizeof port || port == 0) std::exit(2);
  close(out[0]);
  return {pid, port};
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t queue = engine::net::SocketIoServerOptions{}.maxSendQueueBytes;
  int seconds = 3;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--queue") queue = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--seconds") seconds = std::atoi(argv[++i]);
  }
  std::signal(SIGPIPE, SIG_IGN);
  const std::size_t limit = queue == 0 ? std::numeric_limits<std::size_t>::max() : queue;
  const auto [pid, port] = StartServer(limit);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long idleKb = RssKb(pid);

  engine::net::RawPeer peer(port, 4096);
  if (!peer.Upgrade("/socket.io/?EIO=4&transport=websocket") || peer.ReadFrame().opcode != 1 ||
      !peer.SendText("40") || peer.ReadMessage().payload.rfind("40{", 0) != 0) {
    std::fprintf(stderr, "could not connect\n");
    return 2;
  }

  std::atomic<long> peakKb{idleKb};
  std::atomic<bool> running{true};
  std::thread sampler([&, pid = pid] {
    while (running) {
      peakKb = std::max(peakKb.load(), RssKb(pid));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const std::string event = "42[\"echo\",\"" + std::string(64 * 1024, 'x') + "\"]";
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  long sentKb = 0;
  bool closed = false;
  while (Clock::now() < end && peakKb - idleKb < 512 * 1024) {
    if (!peer.SendText(event)) {
      closed = true;
      break;
    }
    sentKb += static_cast<long>(event.size() / 1024);
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  running = false;
  sampler.join();
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);

  std::printf("send queue limit %s: server RSS %ld KB idle, peak +%ld KB; the peer sent %ld KB in %.0f ms; %s\n",
              queue == 0 ? "none" : (std::to_string(queue) + " bytes").c_str(), idleKb, peakKb - idleKb, sentKb, ms,
              closed ? "the server closed the session" : "the session was still open");
  return 0;
}
