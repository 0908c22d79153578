// A TCP relay on 127.0.0.1 in front of a server, whose connections a test can cut at once, as a
// network drop would (both ends see the connection end; nobody says goodbye). In front of several
// servers it is a round-robin balancer: each new connection goes to the next of them in turn.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class TcpRelay {
 public:
  // Relays to `upstreamPort`, which may be set later (0: connections are refused until then).
  explicit TcpRelay(unsigned short upstreamPort = 0);
  // Hands connection k to upstreams[k % size].
  explicit TcpRelay(std::vector<unsigned short> upstreams);
  ~TcpRelay();
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;

  unsigned short port() const { return port_; }
  void SetUpstream(unsigned short upstreamPort);
  // Cuts every connection open now; later ones are relayed again.
  void CutAll();

 private:
  struct Pair;
  void Accept();
  unsigned short NextUpstream();

  std::vector<unsigned short> upstreams_;  // under mutex_
  std::size_t next_ = 0;
  unsigned short port_ = 0;
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::shared_ptr<Pair>> pairs_;
  std::thread acceptor_;
};

}  // namespace testsupport
