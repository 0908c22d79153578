#include "server/http/LoopbackClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>

namespace pellumo::server {

LoopbackClient::~LoopbackClient() { Close(); }

void LoopbackClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pending_.clear();
}

bool LoopbackClient::Connect(std::string& error) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port_);
  if (::inet_pton(AF_INET, host_.c_str(), &address.sin_addr) != 1) {
    error = "bad address " + host_;
    Close();
    return false;
  }
  if (!source_.empty()) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (::inet_pton(AF_INET, source_.c_str(), &local.sin_addr) != 1 ||
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      error = "cannot connect from " + source_;
      Close();
      return false;
    }
  }
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    error = std::string("connect: ") + std::strerror(errno);
    Close();
    return false;
  }
  const int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return true;
}

LoopbackClient::Response LoopbackClient::Send(const std::string& method, const std::string& target,
                                              const Headers& headers, const std::string& body) {
  Response response;
  if (fd_ < 0 && !Connect(response.error)) return response;
  std::string request = method + " " + target + " HTTP/1.1\r\nHost: " + host_ + "\r\n";
  for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
  request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  request += body;
  for (std::size_t sent = 0; sent < request.size();) {
    const ssize_t n = ::send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The server may answer early (e.g. 413) and close; read what it said below.
      break;
    }
    sent += static_cast<std::size_t>(n);
  }

  std::string& data = pending_;
  const auto readMore = [&]() {
    char buffer[16384];
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data.append(buffer, static_cast<std::size_t>(n));
      return true;
    }
  };
  std::size_t headerEnd;
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
    if (!readMore()) {
      response.error = "connection closed before an answer";
      Close();
      return response;
    }
  }
  const std::string head = data.substr(0, headerEnd);
  std::size_t length = 0;
  bool closeAfter = false;
  std::size_t lineStart = head.find("\r\n");
  if (head.size() < 12 || head.compare(0, 5, "HTTP/") != 0) {
    response.error = "not an HTTP answer";
    Close();
    return response;
  }
  response.status = std::atoi(head.c_str() + 9);
  while (lineStart != std::string::npos && lineStart < head.size()) {
    const std::size_t next = head.find("\r\n", lineStart + 2);
    const std::string line = head.substr(lineStart + 2, (next == std::string::npos ? head.size() : next) - lineStart - 2);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      const std::string name = line.substr(0, colon);
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      if (::strcasecmp(name.c_str(), "content-length") == 0) length = std::strtoul(value.c_str(), nullptr, 10);
      if (::strcasecmp(name.c_str(), "connection") == 0 && ::strcasecmp(value.c_str(), "close") == 0) closeAfter = true;
    }
    lineStart = next;
  }
  while (data.size() < headerEnd + 4 + length) {
    if (!readMore()) {
      response.error = "connection closed inside an answer";
      Close();
      return response;
    }
  }
  response.body = data.substr(headerEnd + 4, length);
  data.erase(0, headerEnd + 4 + length);
  response.ok = true;
  if (closeAfter) Close();
  return response;
}

}  // namespace pellumo::server
