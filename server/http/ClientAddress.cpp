/*
 * Picks the address a request is counted under and reduces addresses to the group a limit applies
 * to. ClientAddress takes the peer's address or the last forwarded entry, which Canonical parses
 * and prints again so that different spellings of one address compare equal.
 */
#include "server/http/ClientAddress.h"

#include <arpa/inet.h>

#include <cstring>

#include <string_view>

namespace pellumo::server {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The canonical text of an IPv4 or IPv6 address, or "" when `text` is neither.
std::string Canonical(std::string_view text) {
  // INET6_ADDRSTRLEN includes the terminating null, so text of that length or more cannot be an
  // address. The copy below gives inet_pton the terminated string it needs.
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return "";
  const std::string copy(text);
  char out[INET6_ADDRSTRLEN];
  in_addr v4{};
  if (::inet_pton(AF_INET, copy.c_str(), &v4) == 1 && ::inet_ntop(AF_INET, &v4, out, sizeof out)) return out;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, copy.c_str(), &v6) == 1 && ::inet_ntop(AF_INET6, &v6, out, sizeof out)) return out;
  return "";
}

}  // namespace

std::string AddressGroup(const std::string& address) {
  in6_addr v6{};
  if (address.find(':') == std::string::npos || ::inet_pton(AF_INET6, address.c_str(), &v6) != 1) return address;
  char out[INET6_ADDRSTRLEN];
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    in_addr v4{};
    // A mapped address carries its IPv4 address in the last 4 of its 16 bytes.
    std::memcpy(&v4, v6.s6_addr + 12, 4);
    return ::inet_ntop(AF_INET, &v4, out, sizeof out) ? std::string(out) : address;
  }
  // Clearing bytes 8 to 15 keeps the first 64 bits, so addresses that differ only in the lower
  // half share one group.
  std::memset(v6.s6_addr + 8, 0, 8);
  return ::inet_ntop(AF_INET6, &v6, out, sizeof out) ? std::string(out) + "/64" : address;
}

std::string ClientAddress(const HttpRequest& request, bool from_forwarded_for) {
  if (!from_forwarded_for) return request.remote_address;
  const std::string* forwarded = nullptr;
  // No break, so the last matching header wins; names are compared in lower case, as HttpServer
  // stores them.
  for (const auto& [name, value] : request.headers)
    if (name == "x-forwarded-for") forwarded = &value;
  if (!forwarded) return request.remote_address;
  std::string_view list(*forwarded);
  const auto comma = list.rfind(',');
  if (comma != std::string_view::npos) list = list.substr(comma + 1);
  const std::string address = Canonical(Trim(list));
  return address.empty() ? request.remote_address : address;
}

}  // namespace pellumo::server
