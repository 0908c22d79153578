// The HTTP/1.1 transport of the game server: one io_context over a small thread pool, keep-alive
// connections, plain or TLS (HTTPS), a body size limit, and a graceful stop that lets in-flight
// requests finish.
//
// Bounds on what a client can hold: a request's headers must arrive within header_timeout of its
// first byte (of the connection, for the first request), an idle keep-alive connection closes
// after idle_timeout; open connections are capped in all and per peer address. At the overall
// cap a new connection takes the place of the connection that has been idle longest (one that is
// not handling a request), so a flood of idle or slow connections cannot lock out a health check.
// Connections handed over to the Socket.IO server count in both caps for as long as they are
// open; they never count as handling a request, their idleness runs from the last message heard
// from the peer, and one chosen to make room is closed by the Socket.IO server ("forced close").
// When the process runs out of file descriptors the accept loop waits a moment and frees the
// longest idle connection instead of spinning.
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
#include <string_view>

namespace pellumo::server {

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  // A connection or request refused by the transport: "address_cap", "connection_cap",
  // "connection_evicted", "descriptors", "bad_transfer_encoding", "header_timeout".
  using RefusalHook = std::function<void(std::string_view reason)>;

  struct Options {
    std::string address = "127.0.0.1";
    unsigned short port = 0;  // 0 = any free port
    int threads = 4;
    std::size_t max_body_bytes = 64 * 1024;
    int header_timeout_seconds = 10;
    int idle_timeout_seconds = 60;
    int max_connections = 1000;            // kept below the process's descriptor limit as well
    int max_connections_per_address = 0;   // 0 = no cap per address
    // Both set: serve HTTPS with this PEM certificate chain and private key.
    std::string tls_cert_file;
    std::string tls_key_file;
    RefusalHook on_refused;
    // When set, requests whose target it handles (its Socket.IO path) are handed over to it with
    // their connection, plain or TLS (wss, and long-polling without the upgrade). It must be
    // stopped and destroyed before this server: the connections it holds are counted here, and
    // the TLS ones keep timers on this server's io_context.
    engine::net::SocketIoServer* socketio = nullptr;
  };

  HttpServer(Options options, Handler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and starts the threads. Returns false with `error` set when the address cannot be
  // bound or the certificate and key cannot be loaded.
  bool Start(std::string& error);

  // The bound port (valid after Start).
  unsigned short port() const;
  bool tls() const;
  // The connection cap in force (max_connections, lowered to fit the descriptor limit).
  int connection_cap() const;
  // Open connections now, handed-over ones included.
  int connections() const;

  // Stops accepting, closes idle connections, waits (at most `grace_seconds`) for requests being
  // handled to be answered, then joins the threads. Handed-over connections are asked to close
  // but not waited for. Safe to call twice.
  void Stop(int grace_seconds = 10);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pellumo::server
