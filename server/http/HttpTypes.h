// Plain request and response values passed between the HTTP transport and the command code, so
// that only the transport includes Boost.Beast.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellumo::server {

struct HttpRequest {
  std::string method;  // "POST", "GET", …
  std::string path;    // target without the query
  std::string query;   // text after '?', undecoded
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  std::string remote_address;
  bool body_too_large = false;  // the body was over the limit and was not read

  // The value of a header (name in lower case), or "" when absent.
  std::string_view Header(std::string_view lowerName) const {
    for (const auto& [name, value] : headers)
      if (name == lowerName) return value;
    return {};
  }
};

struct HttpResponse {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  // Further headers (Set-Cookie, Location, security headers); values never hold CR or LF.
  std::vector<std::pair<std::string, std::string>> headers = {};
};

}  // namespace pellumo::server
