// Who may use the operator console: a login with the operator token, checked against its stored
// Argon2id hash (the token itself is never stored), then a session held in memory whose id
// travels only in an HttpOnly, SameSite=Strict cookie, and a CSRF token per session that every
// change must carry. Logins are limited per client address. Thread-safe.
#pragma once

#include "server/ops/RateLimiter.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pellumo::server {

class ConsoleAuth {
 public:
  static constexpr std::size_t kMaxSessions = 64;  // the oldest session goes past this
  static constexpr const char* kCookie = "pellumo_console";

  // `token_hash` empty: the console is off. `session_minutes` of idleness end a session.
  ConsoleAuth(std::string token_hash, int session_minutes, int logins_per_minute);

  bool enabled() const { return !tokenHash_.empty(); }

  enum class Login { OK, WRONG, LIMITED };
  // A login attempt from `address`; on OK `session_id` and `csrf` are the new session's.
  Login LogIn(std::string_view token, const std::string& address, std::int64_t now, std::string& session_id,
              std::string& csrf);

  // The session's CSRF token when `session_id` names a live session (its idle time restarts).
  std::optional<std::string> Session(std::string_view session_id, std::int64_t now);
  // Whether `csrf` is the CSRF token of the live session `session_id` (compared in constant time).
  bool CheckCsrf(std::string_view session_id, std::string_view csrf, std::int64_t now);
  void LogOut(std::string_view session_id);

  // The Argon2id string to configure for `token` (pellumo-server --hash-operator-token).
  static std::string HashToken(std::string_view token);
  // The value of cookie `name` in a Cookie header, "" when absent.
  static std::string CookieValue(std::string_view header, std::string_view name);

 private:
  struct Entry {
    std::string csrf;
    std::int64_t created = 0;
    std::int64_t last = 0;
  };
  // Sessions by the SHA-256 of their id.
  std::unordered_map<std::string, Entry>::iterator FindLocked(std::string_view session_id, std::int64_t now);

  std::string tokenHash_;
  int sessionSeconds_;
  RateLimiter logins_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> sessions_;
};

}  // namespace pellumo::server
