// The address a request comes from, which the per-address limits count.
#pragma once

#include "server/http/HttpTypes.h"

#include <string>

namespace pellumo::server {

// The TCP peer's address; or, for a server behind a proxy that appends the client's address to
// X-Forwarded-For (`from_forwarded_for`), the last entry of the last such header. Entries further
// left are whatever the client claimed and are never used. A last entry that is not an IP
// address leaves the peer's address. The result is an address in its canonical text form.
std::string ClientAddress(const HttpRequest& request, bool from_forwarded_for);

// What a per-address limit counts an address as: an IPv4 address itself (also when written as
// an IPv4-mapped IPv6 address), an IPv6 address by its /64 prefix, since one subscriber usually
// holds a whole /64 and could otherwise take a fresh address for every request.
std::string AddressGroup(const std::string& address);

}  // namespace pellumo::server
