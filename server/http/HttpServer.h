// The HTTP/1.1 transport of the game server: one io_context over a small thread pool, keep-alive
// connections, a body size limit, and a graceful stop that lets in-flight requests finish.
//
// The handler runs on a pool thread and may block (database work); several run at once, one per
// busy connection, up to the number of threads.
#pragma once

#include "server/http/HttpTypes.h"

namespace engine::net {
class SocketIoServer;
}

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace pellumo::server {

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  struct Options {
    std::string address = "127.0.0.1";
    unsigned short port = 0;  // 0 = any free port
    int threads = 4;
    std::size_t max_body_bytes = 64 * 1024;
    int idle_timeout_seconds = 60;  // a keep-alive connection with no request for this long is closed
    // When set, requests whose target it handles (its Socket.IO path) are handed over to it with
    // their connection.
    engine::net::SocketIoServer* socketio = nullptr;
  };

  HttpServer(Options options, Handler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and starts the threads. Returns false with `error` set when the address cannot be bound.
  bool Start(std::string& error);

  // The bound port (valid after Start).
  unsigned short port() const;

  // Stops accepting, closes idle connections, waits (at most `grace_seconds`) for requests being
  // handled to be answered, then joins the threads. Safe to call twice.
  void Stop(int grace_seconds = 10);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pellumo::server
