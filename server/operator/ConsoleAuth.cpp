/*
 * Turns the operator token into a session and tells whether later requests belong to one. LogIn
 * verifies the token and files a new session under the hash of its id. Session and CheckCsrf both
 * look it up through FindLocked, which drops a session idle too long and restarts the idle time of
 * a live one. The session map is shared by these calls, so each takes mutex_ before touching it.
 */
#include "server/operator/ConsoleAuth.h"

#include "server/rules/Random.h"

#include <sodium.h>

#include <string>

namespace pellumo::server {

// Dividing by 60.0 keeps the fraction: 6 logins a minute give 0.1 a second, where whole-number
// division would give 0.
ConsoleAuth::ConsoleAuth(std::string token_hash, int session_minutes, int logins_per_minute)
    : tokenHash_(std::move(token_hash)),
      sessionSeconds_(session_minutes * 60),
      logins_(RateLimiter::Options{logins_per_minute / 60.0, static_cast<double>(logins_per_minute), 10000, 64}) {
  if (sodium_init() < 0) tokenHash_.clear();  // no sound random source: the console stays off
}

ConsoleAuth::Login ConsoleAuth::LogIn(std::string_view token, const std::string& address, std::int64_t now,
                                      std::string& session_id, std::string& csrf) {
  if (!enabled()) return Login::WRONG;
  // The limit comes before the Argon2id check, which is slow by design, so a limited attempt costs
  // no hashing.
  if (!logins_.Allow(address)) return Login::LIMITED;
  if (token.empty() || token.size() > 1024) return Login::WRONG;
  const std::string typed(token);
  if (crypto_pwhash_str_verify(tokenHash_.c_str(), typed.c_str(), typed.size()) != 0) return Login::WRONG;
  session_id = RandomHexToken(32);
  csrf = RandomHexToken(32);
  // Locked only after the slow check, so a login in progress does not hold up requests of other
  // sessions.
  std::lock_guard lock(mutex_);
  // Age here means time since last use, not since login.
  if (sessions_.size() >= kMaxSessions) {
    auto oldest = sessions_.begin();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
      if (it->second.last < oldest->second.last) oldest = it;
    sessions_.erase(oldest);
  }
  sessions_[Sha256(session_id)] = Entry{csrf, now, now};
  return Login::OK;
}

// The caller holds mutex_. With 30 minutes allowed, a gap of 1800 seconds still passes and 1801
// ends the session.
std::unordered_map<std::string, ConsoleAuth::Entry>::iterator ConsoleAuth::FindLocked(std::string_view session_id,
                                                                                     std::int64_t now) {
  if (session_id.size() != 64) return sessions_.end();
  auto it = sessions_.find(Sha256(std::string(session_id)));
  if (it == sessions_.end()) return it;
  if (now - it->second.last > sessionSeconds_) {
    sessions_.erase(it);
    return sessions_.end();
  }
  it->second.last = now;
  return it;
}

std::optional<std::string> ConsoleAuth::Session(std::string_view session_id, std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto it = FindLocked(session_id, now);
  if (it == sessions_.end()) return std::nullopt;
  return it->second.csrf;
}

bool ConsoleAuth::CheckCsrf(std::string_view session_id, std::string_view csrf, std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto it = FindLocked(session_id, now);
  if (it == sessions_.end()) return false;
  const std::string& expected = it->second.csrf;
  // sodium_memcmp reads expected.size() bytes from both sides, so the lengths must match first.
  return csrf.size() == expected.size() && sodium_memcmp(csrf.data(), expected.data(), expected.size()) == 0;
}

void ConsoleAuth::LogOut(std::string_view session_id) {
  std::lock_guard lock(mutex_);
  sessions_.erase(Sha256(std::string(session_id)));
}

// A random salt is part of the result, so hashing one token twice gives different strings that
// both verify. Failure gives "".
std::string ConsoleAuth::HashToken(std::string_view token) {
  if (sodium_init() < 0) return "";
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, token.data(), token.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return "";
  return out;
}

std::string ConsoleAuth::CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const auto end = header.find(';');
    std::string_view part = header.substr(0, end);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    const auto eq = part.find('=');
    if (eq != std::string_view::npos && part.substr(0, eq) == name) return std::string(part.substr(eq + 1));
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return "";
}

}  // namespace pellumo::server
