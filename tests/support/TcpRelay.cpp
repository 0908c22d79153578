/*
 * One thread accepts clients, connects each to the next upstream and gives the pair its own pump
 * thread. A cut only shuts the sockets down, which ends the pump; the descriptors are closed when
 * the pair is destroyed. mutex_ guards the upstream list, its counter and the pairs, which the
 * test and the acceptor both touch.
 */
#include "tests/support/TcpRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace testsupport {

struct TcpRelay::Pair {
  int a = -1;
  int b = -1;
  std::thread pump;
  ~Pair() {
    // Joining before closing keeps the pump off descriptor numbers the system may already have
    // reused. The sockets must be shut down first, or this join can wait forever.
    if (pump.joinable()) pump.join();
    close(a);
    close(b);
  }
  // Shutting down wakes a pump blocked in poll and leaves both descriptors valid, so the pump and
  // CutAll may both call it.
  void Cut() {
    shutdown(a, SHUT_RDWR);
    shutdown(b, SHUT_RDWR);
  }
  // Copies both ways until either side ends.
  void Run() {
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    char buffer[16384];
    for (;;) {
      if (poll(fds, 2, -1) < 0) return;
      for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n <= 0) return Cut();
        // send may take only part of the buffer. MSG_NOSIGNAL turns a vanished peer into an error
        // instead of a SIGPIPE that would end the test program.
        for (ssize_t sent = 0; sent < n;) {
          const ssize_t w = send(fds[1 - i].fd, buffer + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
          if (w <= 0) return Cut();
          sent += w;
        }
      }
    }
  }
};

namespace {

sockaddr_in Loopback(unsigned short port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

}  // namespace

TcpRelay::TcpRelay(unsigned short upstreamPort) : TcpRelay(std::vector<unsigned short>{upstreamPort}) {}

TcpRelay::TcpRelay(std::vector<unsigned short> upstreams) : upstreams_(std::move(upstreams)) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr = Loopback(0);
  bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  listen(listener_, 64);
  socklen_t len = sizeof addr;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

TcpRelay::~TcpRelay() {
  // The acceptor is woken and joined before CutAll, so no new pair can slip in after the cut.
  stopping_ = true;
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  close(listener_);
  CutAll();
  std::lock_guard lock(mutex_);
  pairs_.clear();
}

void TcpRelay::SetUpstream(unsigned short upstreamPort) {
  std::lock_guard lock(mutex_);
  upstreams_ = {upstreamPort};
}

unsigned short TcpRelay::NextUpstream() {
  std::lock_guard lock(mutex_);
  if (upstreams_.empty()) return 0;
  // With two upstreams, counter values 0, 1, 2 pick entries 0, 1, 0. The turn is used up even if
  // connecting then fails.
  return upstreams_[next_++ % upstreams_.size()];
}

void TcpRelay::Accept() {
  while (!stopping_) {
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    const unsigned short upstream = NextUpstream();
    sockaddr_in addr = Loopback(upstream);
    if (upstream == 0 || connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(client);
      close(server);
      continue;
    }
    const int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto pair = std::make_shared<Pair>();
    pair->a = client;
    pair->b = server;
    pair->pump = std::thread([raw = pair.get()] { raw->Run(); });
    std::lock_guard lock(mutex_);
    pairs_.push_back(std::move(pair));
  }
}

void TcpRelay::CutAll() {
  std::lock_guard lock(mutex_);
  for (auto& pair : pairs_) pair->Cut();
}

}  // namespace testsupport
