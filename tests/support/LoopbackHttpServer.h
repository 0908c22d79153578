/*
 * Answers HTTP requests through a handler and keeps a log of what was asked. An accept thread
 * gives each new socket a thread of its own, which reads a request, logs it, calls the handler and
 * writes the reply, over and over until the connection ends. Sockets, threads and log are shared
 * under one mutex, which is not held while the handler runs. The destructor joins every thread, so
 * a handler that is holding an answer back must be released first.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks of the HTTP client: one thread
// per connection, keep-alive, bodies by Content-Length. Each request goes to a handler that
// may block (to hold an answer back) without holding up other connections.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct SeenRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The value of the first header called `name` (any case), or nullptr when absent.
  const std::string* Header(const std::string& name) const {
    for (const auto& [n, v] : headers) {
      if (::strcasecmp(n.c_str(), name.c_str()) == 0) return &v;
    }
    return nullptr;
  }
};

struct Reply {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool hangUp = false;  // close the connection without answering
};

// Connection threads may call the handler at the same time, so state it shares needs its own
// locking.
class LoopbackHttpServer {
 public:
  using Handler = std::function<Reply(const SeenRequest&)>;

  explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The zeroed port lets the kernel pick a free one; getsockname then reads it back into addr
    // for port_.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 128) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::pipe(wake_) != 0) {
      std::abort();
    }
    port_ = ntohs(addr.sin_port);
    // Started last because the loop uses the listener and the wake pipe. A client may connect
    // before it runs: the listen backlog holds the connection.
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  ~LoopbackHttpServer() {
    stopping_ = true;
    // poll in AcceptLoop has no timeout, so this byte is what wakes it.
    const char byte = 0;
    (void)!::write(wake_[1], &byte, 1);
    acceptor_.join();
    {
      // The lock must be released before the joins below, because Serve takes it to leave.
      // shutdown makes a blocked recv return, which ends that connection's loop.
      std::lock_guard lock(mutex_);
      for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    // No lock is needed here: the accept thread, the only one that adds entries, has been joined.
    for (auto& t : connections_) t.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }

  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::uint16_t Port() const { return port_; }
  std::string Url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + target;
  }
  std::vector<SeenRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  int ConnectionsAccepted() const { return accepted_; }

 private:
  void AcceptLoop() {
    while (!stopping_) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (stopping_ || (fds[1].revents & POLLIN)) break;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++accepted_;
      std::lock_guard lock(mutex_);
      // Inserted before the thread starts, so that Serve's erase cannot come first and leave a
      // closed descriptor in the set.
      open_.insert(fd);
      connections_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int fd) {
    // Lives as long as the connection: bytes read past one request's body are the start of the
    // next request.
    std::string buffer;
    SeenRequest request;
    while (ReadRequest(fd, buffer, request)) {
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(request);
      }
      const Reply reply = handler_(request);
      if (reply.hangUp || !WriteAll(fd, Format(reply))) break;
      const std::string* connection = request.Header("Connection");
      if (connection != nullptr && ::strcasecmp(connection->c_str(), "close") == 0) break;
    }
    // Erasing and closing under one lock keeps the destructor from shutting down a descriptor
    // number that is already closed and may be reused.
    std::lock_guard lock(mutex_);
    open_.erase(fd);
    ::close(fd);
  }

  static bool ReadMore(int fd, std::string& buffer) {
    char chunk[16384];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  static bool ReadRequest(int fd, std::string& buffer, SeenRequest& out) {
    std::size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (!ReadMore(fd, buffer)) return false;
    }
    out = SeenRequest{};
    const std::string head = buffer.substr(0, end);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::size_t sp1 = requestLine.find(' ');
    const std::size_t sp2 = requestLine.find(' ', sp1 + 1);
    out.method = requestLine.substr(0, sp1);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is 2 characters from position
    // 4.
    out.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t length = 0;
    // lineEnd is the line break before the next header. head stops short of the blank line, so the
    // last header finds no further break and takes the rest.
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
      const std::size_t next = head.find("\r\n", lineEnd + 2);
      const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        out.headers.emplace_back(line.substr(0, colon), value);
        if (::strcasecmp(out.headers.back().first.c_str(), "Content-Length") == 0) {
          length = std::stoul(value);
        }
      }
      lineEnd = next;
    }
    buffer.erase(0, end + 4);
    while (buffer.size() < length) {
      if (!ReadMore(fd, buffer)) return false;
    }
    out.body = buffer.substr(0, length);
    buffer.erase(0, length);
    return true;
  }

  static std::string Format(const Reply& reply) {
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    for (const auto& [n, v] : reply.headers) out += n + ": " + v + "\r\n";
    out += "\r\n";
    out += reply.body;
    return out;
  }

  static const char* Reason(int status) {
    switch (status) {
      case 200: return "OK";
      case 302: return "Found";
      case 404: return "Not Found";
      case 500: return "Internal Server Error";
      default: return "Status";
    }
  }

  static bool WriteAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
      // send may take only part of the data, hence the loop; MSG_NOSIGNAL turns a closed peer into
      // an error return instead of a SIGPIPE that would end the test program.
      const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  Handler handler_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::set<int> open_;
  std::vector<std::thread> connections_;
  std::vector<SeenRequest> seen_;
};

}  // namespace testsupport
