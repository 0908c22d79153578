#pragma once
// Where a Socket.IO client connects: parsed from a full URL such as
// "https://battle.example.com:8443/socket.io/?room=7".
//  - Schemes http and ws are plain, https and wss use TLS.
//  - The URL's path is the Engine.IO path; an empty path or "/" means "/socket.io/".
//  - The URL's query is kept, and EIO=4&transport=websocket are added (replacing any given values).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::net {

struct SocketUrl {
  bool secure = false;
  std::string host;        // without brackets for an IPv6 literal
  std::uint16_t port = 0;  // 80 or 443 when the URL gives none
  std::string path;        // e.g. "/socket.io/"
  std::string query;       // without "?", already including EIO and transport

  // The request target of the WebSocket handshake: path + "?" + query.
  std::string Target() const;
  // The Host header value: host, with brackets for IPv6, and ":port" unless it is the default.
  std::string HostHeader() const;
};

// Returns nothing (and the reason in `error`) for an unsupported scheme, a missing host or a bad
// port.
std::optional<SocketUrl> ParseSocketUrl(std::string_view url, std::string* error = nullptr);

}  // namespace engine::net
