// A small blocking HTTP/1.1 client with one keep-alive connection, for the protocol tests, the
// load generator and tools that talk to a local server. Not for the game client (it has its own
// HTTP stack); it understands Content-Length bodies only, which is what the server sends.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pellumo::server {

class LoopbackClient {
 public:
  struct Response {
    bool ok = false;  // an HTTP answer arrived (false: connect, send or read failed)
    int status = 0;
    std::string body;
    std::string error;
  };
  using Headers = std::vector<std::pair<std::string, std::string>>;

  LoopbackClient(std::string host, unsigned short port) : host_(std::move(host)), port_(port) {}
  ~LoopbackClient();
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  // Sends one request on the open connection (connecting first if needed) and reads the answer.
  Response Send(const std::string& method, const std::string& target, const Headers& headers,
                const std::string& body);

  void Close();

  // Connects from this local address (another 127.x.y.z, to look like another client); "" = any.
  void set_source(std::string address) { source_ = std::move(address); }

 private:
  bool Connect(std::string& error);
  std::string host_;
  unsigned short port_;
  std::string source_;
  int fd_ = -1;
  std::string pending_;  // bytes read past the previous answer
};

}  // namespace pellumo::server
