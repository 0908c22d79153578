/*
 * Splits a Socket.IO URL into the parts a client needs to connect, and builds the request target
 * and Host header from them. ParseSocketUrl cuts the text from the outside in: scheme, fragment,
 * authority, then path and query, stopping at the first error. Host and scheme are lowercased,
 * while path and query keep their case. BuildQuery finishes the query, so Target only has to join
 * the stored parts.
 */
#include "engine/net/SocketUrl.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace engine::net {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::optional<SocketUrl> Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

// Keeps the query's own parameters except EIO and transport, which the client sets itself.
std::string BuildQuery(std::string_view given) {
  // "room=7&transport=polling&EIO=3" becomes "room=7&EIO=4&transport=websocket". Keys are compared
  // with case, and empty parts, as in "a&&b", are dropped.
  std::string out;
  while (!given.empty()) {
    const std::size_t amp = given.find('&');
    std::string_view part = given.substr(0, amp);
    given = amp == std::string_view::npos ? std::string_view{} : given.substr(amp + 1);
    const std::string_view key = part.substr(0, part.find('='));
    if (part.empty() || key == "EIO" || key == "transport") continue;
    out.append(part).push_back('&');
  }
  out += "EIO=4&transport=websocket";
  return out;
}

}  // namespace

std::string SocketUrl::Target() const { return path + "?" + query; }

std::string SocketUrl::HostHeader() const {
  // The parser stores an IPv6 literal without brackets, so a colon in the host means they must be
  // put back to keep the address apart from the port.
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  // The default depends on the scheme: 443 is left out for a secure URL but written for a plain
  // one.
  if (port != (secure ? 443 : 80)) h += ":" + std::to_string(port);
  return h;
}

std::optional<SocketUrl> ParseSocketUrl(std::string_view url, std::string* error) {
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return Fail(error, "missing scheme");
  const std::string scheme = Lower(url.substr(0, schemeEnd));
  SocketUrl out;
  if (scheme == "http" || scheme == "ws") {
    out.secure = false;
  } else if (scheme == "https" || scheme == "wss") {
    out.secure = true;
  } else {
    return Fail(error, "unsupported scheme");
  }
  std::string_view rest = url.substr(schemeEnd + 3);
  const std::size_t fragment = rest.find('#');
  rest = rest.substr(0, fragment);
  // A query may follow the host directly, so '?' ends the authority as well as '/'.
  const std::size_t authorityEnd = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view pathAndQuery =
      authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
  // Done before the port is looked for, since user information may contain a colon of its own.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);  // user information is not used
  }

  std::string_view portText;
  // Brackets are handled first because the address has colons itself: "[::1]:8080" gives host
  // "::1" and port text "8080".
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return Fail(error, "bad IPv6 host");
    out.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return Fail(error, "bad host");
      portText = after.substr(1);
    }
  } else {
    const std::size_t colon = authority.rfind(':');
    out.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
  }
  if (out.host.empty()) return Fail(error, "missing host");
  out.host = Lower(out.host);

  out.port = out.secure ? 443 : 80;
  // An empty port, as in "host:", keeps the scheme's default. Otherwise the whole text must be a
  // number from 1 to 65535, so "80a", "0" and "70000" fail.
  if (!portText.empty()) {
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    if (ec != std::errc() || ptr != portText.data() + portText.size() || value == 0 ||
        value > 65535) {
      return Fail(error, "bad port");
    }
    out.port = static_cast<std::uint16_t>(value);
  }

  const std::size_t q = pathAndQuery.find('?');
  std::string_view path = pathAndQuery.substr(0, q);
  std::string_view query = q == std::string_view::npos ? std::string_view{} : pathAndQuery.substr(q + 1);
  // Any other path is taken as written, with no trailing slash added.
  out.path = (path.empty() || path == "/") ? "/socket.io/" : std::string(path);
  out.query = BuildQuery(query);
  return out;
}

}  // namespace engine::net
