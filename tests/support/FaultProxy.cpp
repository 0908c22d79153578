/*
 * Runs an HTTP proxy on a loopback port for tests. One acceptor thread polls the listener and
 * gives each connection a worker thread, which reads requests in turn, applies a fault or forwards
 * to the upstream server, records the exchange and answers. The test's thread changes faults and
 * the up or down state meanwhile, so that state, the counters and the exchange list are guarded by
 * mutex_. While the proxy runs, only the acceptor closes and reopens the listener; changed_
 * carries the news between it and callers of Up().
 */
#include "tests/support/FaultProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <tuple>

#include "server/http/LoopbackClient.h"

namespace testsupport {

namespace {

// Blocking waits are cut into slices of this length, so that a thread looks at stopping_ and the
// other flags about 20 times a second even on a silent socket.
constexpr int kPollMs = 50;
constexpr std::size_t kMaxRequestBytes = 4 << 20;

// Ends a connection with a reset, as a server that went away mid-request does.
void ResetConnection(int fd) {
  // Linger switched on with a timeout of zero makes close() drop the connection with RST instead
  // of the usual orderly FIN.
  linger hard{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  ::close(fd);
}

// send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer into
// an error return; without it SIGPIPE would end the test program.
bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Blank text gives "". For " close " first is 1 and the last non-blank is 5, so 5 characters are
// kept.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

}  // namespace

struct FaultProxy::Request {
  std::string method, target, path, query;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  bool close = false;

  // Pass the name in lower case, as ReadRequest stores it. The first of several equal headers
  // wins, and a missing header looks the same as an empty one.
  std::string Header(const std::string& name) const {
    for (const auto& [n, v] : headers)
      if (n == name) return v;
    return "";
  }
};

FaultProxy::Fault FaultProxy::ErrorCode(int code, const std::string& error) {
  // The HTTP status stays 200: the error travels in the envelope's code, not in the transport.
  pellumo::wire::Json body = {{"code", code}, {"error", error}, {"data", pellumo::wire::Json::object()}};
  return Fault{200, body.dump(), Kind::kAnswer};
}

FaultProxy::FaultProxy(unsigned short upstreamPort, std::optional<pellumo::wire::Key32> bodyKey)
    : upstream_(upstreamPort) {
  if (bodyKey) cipher_.emplace(*bodyKey);
  // Listen before the thread starts: port_ is then settled when the constructor returns, and url()
  // can be used at once.
  Listen();
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

FaultProxy::~FaultProxy() { Stop(); }

std::string FaultProxy::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FaultProxy::Listen() {
  // The same port again after a refusal: the client's settings point at it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // port_ is 0 on the first call, so the kernel picks a free port, which getsockname reads back
    // below. Later calls bind that same number again.
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 128) == 0) {
      socklen_t length = sizeof address;
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
      port_ = ntohs(address.sin_port);
      listener_ = fd;
      return;
    }
    ::close(fd);
    // 100 tries with 10 ms between them give the port about a second to come free.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("fault proxy: cannot listen on port " + std::to_string(port_));
}

// Can be called again, as the destructor does after an explicit Stop(). The acceptor is joined
// first, so no worker can be added once the list is taken.
void FaultProxy::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !acceptor_.joinable()) return;
    stopping_ = true;
  }
  changed_.notify_all();
  if (acceptor_.joinable()) acceptor_.join();
  std::list<Worker> workers;
  {
    std::lock_guard lock(mutex_);
    // The workers are joined outside the lock, because each needs mutex_ to notice stopping_ and
    // to finish. Swapping a list leaves its elements where they are, so the Worker pointers held
    // by the threads stay valid.
    workers.swap(workers_);
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
  }
  for (Worker& w : workers)
    if (w.thread.joinable()) w.thread.join();
}

void FaultProxy::AcceptLoop() {
  for (;;) {
    int listener = -1;
    {
      std::unique_lock lock(mutex_);
      if (stopping_) return;
      if (down_) {
        // Nothing listens while the server is away: connections are refused.
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
        listening_ = false;
        // The wait releases mutex_, so Up(), Clear() and Stop() can get in. Once listening again,
        // the notify below wakes the caller blocked in Up().
        changed_.wait(lock, [this] { return stopping_ || !down_; });
        if (stopping_) return;
        Listen();
        listening_ = true;
        changed_.notify_all();
        continue;
      }
      // Copied so that poll and accept run without the lock. The descriptor stays open meanwhile,
      // since nobody but this thread closes it before Stop() has joined it.
      listener = listener_;
    }
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0 || !(p.revents & POLLIN)) continue;
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    // Checked again because either flag may have been set while this thread was polling or
    // accepting without the lock.
    if (stopping_ || down_) {
      ResetConnection(fd);
      continue;
    }
    // Finished workers are collected at each new connection. Joining under the lock cannot
    // deadlock: a worker sets done as its last act under mutex_, so it has no more need of it.
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->done) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
    workers_.emplace_back();
    // A std::list element keeps its address while others come and go, so the thread may hold this
    // pointer for its whole life.
    Worker* worker = &workers_.back();
    worker->fd = fd;
    worker->thread = std::thread([this, worker] { Serve(worker); });
  }
}

// `buffered` belongs to the connection, not to the request: bytes read past the end of one request
// stay in it for the next call.
bool FaultProxy::ReadRequest(int fd, std::string& buffered, Request& request) {
  auto readMore = [&]() -> bool {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
      }
      pollfd p{fd, POLLIN, 0};
      const int ready = ::poll(&p, 1, kPollMs);
      if (ready < 0) return false;
      if (ready == 0) continue;
      char chunk[16384];
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      buffered.append(chunk, static_cast<std::size_t>(n));
      return buffered.size() <= kMaxRequestBytes;
    }
  };
  std::size_t end;
  while ((end = buffered.find("\r\n\r\n")) == std::string::npos)
    if (!readMore()) return false;
  const std::string head = buffered.substr(0, end);
  buffered.erase(0, end + 4);

  std::size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  // "POST /a?x=1 HTTP/1.1" has its spaces at 4 and 11, so the target is the 6 characters "/a?x=1",
  // the path "/a" and the query "x=1".
  const auto space1 = requestLine.find(' ');
  const auto space2 = requestLine.find(' ', space1 + 1);
  if (space1 == std::string::npos || space2 == std::string::npos) return false;
  request.method = requestLine.substr(0, space1);
  request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
  const auto question = request.target.find('?');
  request.path = request.target.substr(0, question);
  request.query = question == std::string::npos ? "" : request.target.substr(question + 1);
  while (lineEnd != std::string::npos) {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const auto colon = line.find(':');
    // lineEnd has already moved on, so a line without a colon is skipped and the loop still ends.
    if (colon == std::string::npos) continue;
    request.headers.emplace_back(Lower(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  request.close = Lower(request.Header("connection")) == "close";

  if (Lower(request.Header("transfer-encoding")) == "chunked") {
    for (;;) {
      std::size_t sizeEnd;
      while ((sizeEnd = buffered.find("\r\n")) == std::string::npos)
        if (!readMore()) return false;
      // Chunk sizes are hexadecimal; parsing stops at the first other character, so an extension
      // after the size is ignored.
      const std::size_t size = std::stoul(buffered.substr(0, sizeEnd), nullptr, 16);
      // A chunk is its size line, CRLF, the data and CRLF. "5\r\nhello\r\n" has sizeEnd 1 and
      // needs 1 + 2 + 5 + 2 = 10 bytes.
      while (buffered.size() < sizeEnd + 2 + size + 2)
        if (!readMore()) return false;
      request.body.append(buffered, sizeEnd + 2, size);
      buffered.erase(0, sizeEnd + 2 + size + 2);
      if (size == 0) return true;
    }
  }
  const std::string length = request.Header("content-length");
  const std::size_t size = length.empty() ? 0 : std::stoul(length);
  if (size > kMaxRequestBytes) return false;
  while (buffered.size() < size)
    if (!readMore()) return false;
  request.body = buffered.substr(0, size);
  buffered.erase(0, size);
  return true;
}

std::optional<FaultProxy::Fault> FaultProxy::TakeFault(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto it = faults_.find(path);
  if (it == faults_.end()) return std::nullopt;
  // Copied before the rule may be erased. With times 2 the first call leaves 1 and the second
  // removes the rule; a count that is not positive is never lowered, so the rule stays.
  Fault fault = it->second.fault;
  if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
  return fault;
}

int FaultProxy::Tick() {
  std::lock_guard lock(mutex_);
  return ++clock_;
}

void FaultProxy::Record(const Request& request, int arrived, int status, std::string answer) {
  Exchange e;
  e.path = request.path;
  e.authorization = request.Header("authorization");
  e.tk = request.Header("tk");
  e.cid = request.Header("cid");
  e.platform = request.Header("platform");
  if (cipher_) {
    if (auto plain = cipher_->Decrypt(request.body)) e.request = pellumo::wire::Json::parse(*plain, nullptr, false);
  }
  e.status = status;
  e.answer = std::move(answer);
  e.arrived = arrived;
  // Deciphering and parsing are done by now, so the lock covers just the clock stamp and the
  // append. Taking both together keeps exchanges_ ordered by `answered`.
  std::lock_guard lock(mutex_);
  e.answered = ++clock_;
  exchanges_.push_back(std::move(e));
}

void FaultProxy::Serve(Worker* worker) {
  int fd = worker->fd;
  std::string buffered;
  for (;;) {
    Request request;
    if (!ReadRequest(fd, buffered, request)) break;
    int arrived;
    bool isDown;
    {
      std::lock_guard lock(mutex_);
      arrived = ++clock_;
      isDown = down_;
      // The request that triggers a refusal is counted too, as down_ is set only later.
      if (!isDown) ++counts_[request.path];
    }
    // While down, requests on connections that were already open are reset as well, without using
    // up a fault's remaining times.
    std::optional<Fault> fault = isDown ? Fault::Reset() : TakeFault(request.path);
    if (fault && fault->kind == Kind::kHung) Forward(request);  // the server acts; its answer is held back
    if (fault && fault->kind != Kind::kAnswer) {
      Record(request, arrived, 0, "");
      if (fault->kind == Kind::kRefused) {
        {
          std::lock_guard lock(mutex_);
          // The acceptor notices at its next pass, after at most about one poll slice; a
          // connection it accepts until then is reset.
          down_ = true;
        }
        changed_.notify_all();
      }
      if (fault->kind == Kind::kHung) {
        // Taken and never answered: held until the client gives up, the test clears the fault
        // or the proxy stops.
        int generation;
        {
          std::lock_guard lock(mutex_);
          // Clear() raises releases_, so a request held at generation 0 ends when it becomes 1,
          // while one that hangs afterwards starts from 1 and is held.
          generation = releases_;
        }
        for (;;) {
          {
            std::lock_guard lock(mutex_);
            if (stopping_ || releases_ != generation) break;
          }
          pollfd p{fd, POLLIN | POLLRDHUP, 0};
          if (::poll(&p, 1, kPollMs) > 0) {
            // MSG_PEEK leaves the byte in the socket: the read only tells whether the client is
            // still there, with 0 meaning it closed.
            char byte;
            if ((p.revents & (POLLHUP | POLLERR | POLLRDHUP)) || ::recv(fd, &byte, 1, MSG_PEEK) <= 0) break;
          }
        }
      }
      ResetConnection(fd);
      // Already closed: the number may soon belong to another socket, so the cleanup below must
      // not close it again.
      fd = -1;
      break;
    }

    int status;
    std::string body;
    if (fault) {
      status = fault->status;
      body = fault->body;
    } else {
      std::tie(status, body) = Forward(request);
    }
    // Recorded before it is sent, so a test that has its answer also finds the exchange.
    Record(request, arrived, status, body);
    std::string response = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                           (request.close ? "\r\nConnection: close" : "") + "\r\n\r\n" + body;
    if (!SendAll(fd, response) || request.close) break;
  }
  std::lock_guard lock(mutex_);
  if (fd >= 0) ::close(fd);
  worker->fd = -1;
  worker->done = true;
}

std::pair<int, std::string> FaultProxy::Forward(const Request& request) {
  pellumo::server::LoopbackClient upstream("127.0.0.1", upstream_);
  pellumo::server::LoopbackClient::Headers headers;
  for (const auto& [name, value] : request.headers) {
    // Headers about the client's own connection stay behind. Transfer-encoding in particular must
    // not go on, since ReadRequest has already removed the chunk framing from the body.
    if (name == "authorization" || name == "tk" || name == "cid" || name == "platform" || name == "content-type")
      headers.emplace_back(name, value);
  }
  auto answer = upstream.Send(request.method, request.target, headers, request.body);
  return {answer.ok ? answer.status : 502, answer.body};
}

void FaultProxy::Inject(const std::string& path, Fault fault, int times) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier rule for the path, along with what was left of its count. Paths are
  // matched without their query.
  faults_[path] = Rule{std::move(fault), times};
}

void FaultProxy::Clear() {
  {
    std::lock_guard lock(mutex_);
    faults_.clear();
    ++releases_;
  }
  // Called after the lock is released, because Up() takes the same non-recursive mutex.
  Up();
}

// If the acceptor has not yet acted on down_, listening_ is still true and this returns at once,
// the listener never having closed.
void FaultProxy::Up() {
  std::unique_lock lock(mutex_);
  down_ = false;
  changed_.notify_all();
  // Back when this returns: the next connection is taken, not refused.
  changed_.wait(lock, [this] { return stopping_ || listening_; });
}

bool FaultProxy::down() const {
  std::lock_guard lock(mutex_);
  return down_;
}

std::vector<FaultProxy::Exchange> FaultProxy::exchanges() const {
  std::vector<Exchange> out;
  {
    std::lock_guard lock(mutex_);
    out = exchanges_;  // in answer order
  }
  // If A arrives at 1, B at 2, and B is answered at 3 before A at 4, the list holds B, A and is
  // returned as A, B.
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

// Counted on arrival and kept across Clear(), so this can run ahead of For(), which shows a
// request only once it is recorded.
int FaultProxy::Count(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

std::string RefusingUrl() {
  // Bind a free port and close it again: nothing listens there afterwards.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 lets the kernel choose; getsockname then writes the chosen number into `address` for
  // the URL.
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

}  // namespace testsupport
