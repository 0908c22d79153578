#pragma once
// Small text helpers of the server's HTTP side: request targets, query strings and the base64 of
// binary packets in long-polling payloads.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine::net::detail {

// Standard base64 with padding.
std::string Base64Encode(std::string_view bytes);
// Nothing when `text` holds a character outside the alphabet.
std::optional<std::string> Base64Decode(std::string_view text);

// The value of `key` in a query string ("" for a key without "="), or nothing.
std::optional<std::string_view> QueryValue(std::string_view query, std::string_view key);
// A request target split at the first "?" into path and query.
std::pair<std::string_view, std::string_view> SplitTarget(std::string_view target);

}  // namespace engine::net::detail
