// A small HTTP proxy in front of the real game server: it records every exchange in arrival
// order (with the deciphered request record) and, for the paths a test names, answers with a
// fault of its choosing instead of forwarding.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "protocol/wire/BodyCipher.h"
#include "protocol/wire/WireRecord.h"
#include "server/http/HttpServer.h"

namespace protocoltest {

class FaultProxy {
 public:
  struct Exchange {
    std::string path;
    std::string authorization, tk, cid, platform;  // the request headers
    pellumo::wire::Json request;                   // the deciphered record; null if it did not decipher
    int status = 0;                                // what the client was answered
    std::string answer;
    int arrived = 0;   // position on the proxy's clock when the request came in
    int answered = 0;  // position when the answer went out (always after `arrived`)
  };
  // An answer given instead of the server's.
  struct Fault {
    int status = 200;
    std::string body;
  };
  static Fault ErrorCode(int code, const std::string& error);

  // Forwards to the server on 127.0.0.1:`upstreamPort`; the body key deciphers what is recorded.
  FaultProxy(unsigned short upstreamPort, const pellumo::wire::Key32& bodyKey);
  ~FaultProxy();

  std::string url() const;
  void Stop();

  // Answers requests for `path` with `fault` from now on (until Clear).
  void Inject(const std::string& path, Fault fault);
  void Clear();

  // The exchanges answered so far, in arrival order.
  std::vector<Exchange> exchanges() const;
  // The paths in arrival order.
  std::vector<std::string> paths() const;
  // The exchanges for `path`, in arrival order.
  std::vector<Exchange> For(const std::string& path) const;

 private:
  pellumo::server::HttpResponse Handle(const pellumo::server::HttpRequest& request);

  unsigned short upstream_;
  pellumo::wire::BodyCipher cipher_;
  std::unique_ptr<pellumo::server::HttpServer> http_;
  mutable std::mutex mutex_;
  std::map<std::string, Fault> faults_;
  std::vector<Exchange> exchanges_;
  int clock_ = 0;
};

// A base URL on which nothing listens: connections are refused.
std::string RefusingUrl();

}  // namespace protocoltest
