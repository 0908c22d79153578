#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One HTTP request. Header values may be empty (the header is then sent with no value); a
// name or value holding a line break is refused and the transfer fails without being sent.
struct HttpRequest {
  enum class Method { Get, Post };

  Method method = Method::Get;
  std::string url;  // http:// or https:// only; other schemes fail as a network error
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // raw bytes, sent as they are with POST; no Content-Type unless given
};

// The outcome of a transfer: either no HTTP answer came (networkError, with the client's
// error text), or an answer with its status and body, whatever the status.
struct HttpResponse {
  bool networkError = false;
  std::string error;  // why no answer came; empty when networkError is false
  int status = 0;     // the HTTP status code; 0 with a network error
  std::string body;   // the answer's bytes exactly as received

  std::string_view Text() const { return body; }
  std::span<const std::uint8_t> Bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
  }
};

}  // namespace engine
