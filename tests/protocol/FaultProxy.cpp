/*
 * Stands between the client and the game server on loopback and keeps a record of each request
 * with its answer. Handle deciphers the body for the record only, then answers from a fault set
 * for the path or forwards the body as it came. The fault table, the clock and the exchange list
 * are shared between request handling and the test, and one mutex guards them.
 */
#include "FaultProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "server/http/LoopbackClient.h"

namespace protocoltest {

using pellumo::server::HttpRequest;
using pellumo::server::HttpResponse;

FaultProxy::Fault FaultProxy::ErrorCode(int code, const std::string& error) {
  pellumo::wire::Json body = {{"code", code}, {"error", error}, {"data", pellumo::wire::Json::object()}};
  // The HTTP status stays 200, so the client meets the failure in the body's code rather than in
  // the transport.
  return Fault{200, body.dump()};
}

FaultProxy::FaultProxy(unsigned short upstreamPort, const pellumo::wire::Key32& bodyKey)
    : upstream_(upstreamPort), cipher_(bodyKey) {
  pellumo::server::HttpServer::Options o;
  o.threads = 2;
  http_ = std::make_unique<pellumo::server::HttpServer>(o, [this](const HttpRequest& r) { return Handle(r); });
  std::string error;
  if (!http_->Start(error)) throw std::runtime_error("fault proxy: " + error);
}

// The explicit stop matters because the mutex, faults and exchanges are declared after http_ and
// are therefore destroyed before it, while a handler could still be using them.
FaultProxy::~FaultProxy() { Stop(); }

void FaultProxy::Stop() {
  if (http_) http_->Stop(2);
}

std::string FaultProxy::url() const { return "http://127.0.0.1:" + std::to_string(http_->port()); }

void FaultProxy::Inject(const std::string& path, Fault fault) {
  std::lock_guard lock(mutex_);
  faults_[path] = std::move(fault);
}

void FaultProxy::Clear() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

std::vector<FaultProxy::Exchange> FaultProxy::exchanges() const {
  std::vector<Exchange> out;
  {
    std::lock_guard lock(mutex_);
    out = exchanges_;  // in answer order
  }
  // If A arrives at 1, B arrives at 2, B is answered at 3 and A at 4, the list holds B, A and the
  // sort turns it into A, B.
  std::sort(out.begin(), out.end(), [](const Exchange& a, const Exchange& b) { return a.arrived < b.arrived; });
  return out;
}

std::vector<std::string> FaultProxy::paths() const {
  std::vector<std::string> out;
  for (const Exchange& e : exchanges()) out.push_back(e.path);
  return out;
}

std::vector<FaultProxy::Exchange> FaultProxy::For(const std::string& path) const {
  std::vector<Exchange> out;
  for (const Exchange& e : exchanges())
    if (e.path == path) out.push_back(e);
  return out;
}

HttpResponse FaultProxy::Handle(const HttpRequest& request) {
  Exchange e;
  e.path = request.path;
  e.authorization = std::string(request.Header("authorization"));
  e.tk = std::string(request.Header("tk"));
  e.cid = std::string(request.Header("cid"));
  e.platform = std::string(request.Header("platform"));
  // A body that does not decipher leaves the record null; one that deciphers to malformed JSON
  // leaves a discarded value.
  if (auto plain = cipher_.Decrypt(request.body)) {
    e.request = pellumo::wire::Json::parse(*plain, nullptr, false);
  }
  std::optional<Fault> fault;
  {
    // The fault is copied out and the lock released before the upstream call, so a slow answer
    // does not block other requests or the test's own calls.
    std::lock_guard lock(mutex_);
    e.arrived = ++clock_;
    if (auto it = faults_.find(request.path); it != faults_.end()) fault = it->second;
  }

  HttpResponse response;
  // A faulted request never reaches the server, so the server's state does not change.
  if (fault) {
    response.status = fault->status;
    response.body = fault->body;
  } else {
    pellumo::server::LoopbackClient upstream("127.0.0.1", upstream_);
    pellumo::server::LoopbackClient::Headers headers;
    for (const auto& [name, value] : request.headers) {
      // Headers outside this list are dropped, so a new header that the server needs must be added
      // here. The names are compared in lower case.
      if (name == "authorization" || name == "tk" || name == "cid" || name == "platform" || name == "content-type")
        headers.emplace_back(name, value);
    }
    std::string target = request.path + (request.query.empty() ? "" : "?" + request.query);
    auto answer = upstream.Send(request.method, target, headers, request.body);
    response.status = answer.ok ? answer.status : 502;
    response.body = answer.body;
  }

  std::lock_guard lock(mutex_);
  e.status = response.status;
  e.answer = response.body;
  e.answered = ++clock_;
  exchanges_.push_back(std::move(e));
  return response;
}

std::string RefusingUrl() {
  // Bind a free port and close it again: nothing listens there afterwards.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 makes the system pick a free port, which getsockname then reads back in network byte
  // order.
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

}  // namespace protocoltest
