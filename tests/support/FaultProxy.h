// Test support: a small HTTP proxy in front of the real game server. It records every exchange
// in arrival order (with the deciphered request record when it knows the body key) and, for the
// paths a test names, fails the request the way a bad network or a failing server would:
//
//   refused   the server goes away: this request's connection is reset, and from then on every
//             connection is refused (nothing listens on the port) until Up() or Clear();
//   hung      the request reaches the server, which acts on it, but its answer never comes back
//             (a server that stalls after the work, a link that dies on the way back); the
//             client has to give up by itself;
//   reset     this request's connection is reset; the server stays up;
//   an answer a status and body of the test's choosing (HTTP 500, an error code's envelope).
//
// A fault holds for every request of its path, or for the next `times` of them. The proxy's port
// stays the same while it is down, so the client's settings keep pointing at it.
#pragma once

#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "protocol/wire/BodyCipher.h"
#include "protocol/wire/WireRecord.h"

namespace testsupport {

class FaultProxy {
 public:
  struct Exchange {
    std::string path;
    std::string authorization, tk, cid, platform;  // the request headers
    pellumo::wire::Json request;                   // the deciphered record; null if it did not decipher
    int status = 0;                                // what the client was answered; 0 for no answer
    std::string answer;
    int arrived = 0;   // position on the proxy's clock when the request came in
    int answered = 0;  // position when the answer went out, or the request was failed
  };

  enum class Kind { kAnswer, kRefused, kHung, kReset };
  // How a request is failed. An aggregate, so `{500, "oops"}` is an answer.
  struct Fault {
    int status = 200;
    std::string body;
    Kind kind = Kind::kAnswer;

    static Fault Status(int status, std::string body = "") { return Fault{status, std::move(body), Kind::kAnswer}; }
    static Fault Refused() { return Fault{0, "", Kind::kRefused}; }
    static Fault Hung() { return Fault{0, "", Kind::kHung}; }
    static Fault Reset() { return Fault{0, "", Kind::kReset}; }
  };
  // The envelope of an answer code with its text.
  static Fault ErrorCode(int code, const std::string& error);

  // Forwards to the server on 127.0.0.1:`upstreamPort`; with the body key the recorded requests
  // are deciphered.
  explicit FaultProxy(unsigned short upstreamPort, std::optional<pellumo::wire::Key32> bodyKey = std::nullopt);
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  std::string url() const;
  unsigned short port() const { return port_; }
  // Ends every connection and stops listening for good.
  void Stop();

  // Fails requests for `path` with `fault` from now on: every one, or the next `times`.
  void Inject(const std::string& path, Fault fault, int times = -1);
  // Removes every fault, lets go of hung requests and listens again when down.
  void Clear();
  // The server is back after a refusal (faults stay).
  void Up();
  bool down() const;

  // The exchanges so far (failed requests included), in arrival order.
  std::vector<Exchange> exchanges() const;
  std::vector<std::string> paths() const;
  std::vector<Exchange> For(const std::string& path) const;
  // Requests for `path` that arrived while the proxy was up (a refused one never got in).
  int Count(const std::string& path) const;

 private:
  struct Request;
  struct Worker {
    std::thread thread;
    int fd = -1;
    bool done = false;
  };
  void Listen();
  void AcceptLoop();
  void Serve(Worker* worker);
  // Reads one request; false when the peer closed, the proxy stops, or the request is not HTTP.
  bool ReadRequest(int fd, std::string& buffered, Request& request);
  std::optional<Fault> TakeFault(const std::string& path);
  // The server's answer to `request`: status and body (502 when it could not be reached).
  std::pair<int, std::string> Forward(const Request& request);
  void Record(const Request& request, int arrived, int status, std::string answer);
  int Tick();

  unsigned short upstream_;
  std::optional<pellumo::wire::BodyCipher> cipher_;
  unsigned short port_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool down_ = false;
  bool listening_ = true;  // the acceptor's listener is open (it closes it while down)
  int listener_ = -1;
  int releases_ = 0;  // bumped by Clear: hung requests of earlier generations end
  struct Rule {
    Fault fault;
    int times;
  };
  std::map<std::string, Rule> faults_;
  std::vector<Exchange> exchanges_;
  std::map<std::string, int> counts_;
  int clock_ = 0;
  std::list<Worker> workers_;
  std::thread acceptor_;
};

// A base URL on which nothing listens: connections are refused.
std::string RefusingUrl();

}  // namespace testsupport
