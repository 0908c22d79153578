#pragma once
// Sharing a port with an HTTP server built on Beast: after reading a request whose target
// SocketIoServer::Handles(), pass the connection over. The server answers it itself (HTTP 101 and
// a session, or an HTTP error) and owns the connection from then on.
// Include this only where Beast is already included; it pulls in Beast's HTTP headers and Asio's
// SSL stream.
//
// `hold` (optional) is kept while the connection is open and let go of when it closes; through
// it the host may count the connection and close it (ConnectionHold.h). A host whose holds call
// back into itself must stop and destroy the SocketIoServer before it goes.

#include "engine/net/ConnectionHold.h"
#include "engine/net/SocketIoServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <memory>

namespace engine::net {

// `socket` may belong to any io_context; it is moved onto the server's own pool.
void HandOffUpgrade(SocketIoServer& server, boost::asio::ip::tcp::socket socket,
                    boost::beast::http::request<boost::beast::http::string_body> request,
                    std::shared_ptr<ConnectionHold> hold = nullptr);

// The same for a connection whose TLS handshake the host has done. Its socket moves onto the
// server's pool, but the TLS state keeps two timers on the io_context the stream was made on
// (Asio uses them to order reads and writes): that io_context must keep running while such
// sessions live and must outlive this SocketIoServer (stop and destroy the SocketIoServer first).
// Polling sessions that start on a TLS connection are offered no upgrade.
void HandOffUpgrade(SocketIoServer& server, boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream,
                    boost::beast::http::request<boost::beast::http::string_body> request,
                    std::shared_ptr<ConnectionHold> hold = nullptr);

}  // namespace engine::net
