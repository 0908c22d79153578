/*
 * Check takes a raw request through deciphering, parsing, the time window, sign-in, rate limits
 * and the replay test, and returns either the parsed body with its context or a refusal. Failures
 * before the player is verified go through RefuseFromAddress, which charges the client address.
 * One limiter serves players and addresses under different key prefixes, while registrations have
 * a second one. The replay test comes last, so a body refused earlier leaves no nonce behind.
 */
#include "server/api/RequestGate.h"

#include "protocol/wire/SendForm.h"
#include "server/http/ClientAddress.h"
#include "server/rules/Random.h"

namespace pellumo::server {

using wire::ErrorCode;

namespace {

RateLimiter::Options LimiterOptions(const ServerSettings& s) {
  RateLimiter::Options o;
  o.per_second = s.rate_limit_per_second;
  o.burst = s.rate_limit_burst;
  o.max_buckets = static_cast<std::size_t>(s.rate_limit_buckets);
  return o;
}

// The setting is per minute and the limiter counts per second: 120 a minute becomes 2 a second.
// The bucket cap applies to each limiter separately.
RateLimiter::Options RegisterLimiterOptions(const ServerSettings& s) {
  RateLimiter::Options o;
  o.per_second = s.register_per_minute / 60;
  o.burst = s.register_burst;
  o.max_buckets = static_cast<std::size_t>(s.rate_limit_buckets);
  return o;
}

Failure RateLimited() { return Fail(ErrorCode::RATE_LIMITED, "Too many requests. Please wait a moment."); }
Failure Unauthorized() { return Fail(ErrorCode::UNAUTHORIZED, "Please sign in again."); }
Failure Expired() {
  return Fail(ErrorCode::REQUEST_EXPIRED, "Your device's clock is wrong. Please set the right time and try again.");
}

// `reason` is kept as a bare pointer, so pass a string literal or something else that outlives the
// outcome.
RequestGate::Outcome Refuse(Failure failure, const char* reason) {
  RequestGate::Outcome outcome;
  outcome.failure = std::move(failure);
  outcome.reason = reason;
  return outcome;
}

}  // namespace

// The references are kept, so the configuration, cipher, signer and store must outlive the gate.
// The limiters and replay guard take their settings here, once; Check reads the request window
// from the configuration on every call.
RequestGate::RequestGate(const GameConfig& config, const wire::BodyCipher& cipher, const wire::TkSigner& tk,
                         Store& store)
    : config_(config),
      cipher_(cipher),
      tk_(tk),
      store_(store),
      limiter_(LimiterOptions(config.server)),
      registerLimiter_(RegisterLimiterOptions(config.server)),
      replay_({config.server.request_window_seconds, static_cast<std::size_t>(config.server.replay_max_nonces)}) {}

// `expires_at` is the body's own time plus the window, the last second at which Check still
// accepts that time. With time 1000 and a window of 300 the nonce is needed until 1300.
bool RequestGate::RememberShared(const ReplayGuard::Nonce& nonce, std::int64_t expires_at, std::int64_t now) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(nonce.size() * 2);
  for (const std::uint8_t byte : nonce) {
    // High half first, two digits to a byte: 0xAF becomes "af".
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 15]);
  }
  // Expired nonces go at most once a second per process, a bounded batch at a time.
  std::int64_t last = lastPrune_.load();
  // Of several threads arriving in the same new second, the one whose exchange succeeds prunes;
  // the others pass 0.
  const bool prune = now > last && lastPrune_.compare_exchange_strong(last, now);
  const bool fresh = store_.RememberRequestNonce(text, expires_at, prune ? now : 0);
  return fresh;
}

RequestGate::Outcome RequestGate::RefuseFromAddress(const std::string& address, Failure failure, const char* reason) {
  if (!limiter_.Allow("a:" + address)) return Refuse(RateLimited(), "rate_limited");
  return Refuse(std::move(failure), reason);
}

RequestGate::Outcome RequestGate::Check(CommandTable::Auth auth, const HttpRequest& request, std::int64_t now,
                                        std::int64_t now_ms) {
  // The forwarded header is consulted only when the settings name it. The grouped address is the
  // key for both limiters.
  const std::string address = AddressGroup(ClientAddress(request, config_.server.client_address == "x-forwarded-for"));
  // Runs before deciphering, so a registration over its limit costs little work.
  if (auth == CommandTable::Auth::DEVICE && !registerLimiter_.Allow("a:" + address))
    return Refuse(RateLimited(), "rate_limited");

  ReplayGuard::Nonce nonce{};
  // Also fills in the nonce that the replay test needs further down.
  const auto plain = cipher_.Decrypt(request.body, &nonce);
  if (!plain) return RefuseFromAddress(address, Fail(ErrorCode::BAD_BODY, "The request could not be read."), "bad_body");
  Outcome outcome;
  // With exceptions turned off, bad JSON comes back as a discarded value. An array or a bare
  // number parses but is refused as well.
  outcome.body = wire::Json::parse(*plain, nullptr, false);
  if (outcome.body.is_discarded() || !outcome.body.is_object())
    return RefuseFromAddress(address, Fail(ErrorCode::MALFORMED_JSON, "The request is not valid JSON."), "bad_body");
  wire::SendForm common;
  try {
    common = wire::FromJson<wire::SendForm>(outcome.body);
  } catch (const wire::WireError& e) {
    return RefuseFromAddress(address, Fail(ErrorCode::INVALID_FIELD, std::string("Invalid field: ") + e.path() + "."),
                             "bad_body");
  }
  const int window = config_.server.request_window_seconds;
  // Both ends are included: at 1000 with a window of 300, times 700 to 1300 pass. A window of 0
  // turns this check off.
  if (window > 0 && (common.time < now - window || common.time > now + window))
    return RefuseFromAddress(address, Expired(), "stale_time");

  RequestContext& context = outcome.context;
  context.now = now;
  context.now_ms = now_ms;
  context.http = &request;
  if (auth == CommandTable::Auth::PLAYER) {
    const std::string_view token = request.Header("authorization");
    if (token.empty()) return RefuseFromAddress(address, Unauthorized(), "unauthorized");
    const std::optional<AuthRow> found = store_.FindUserByToken(Sha256(std::string(token)));
    // The lookup result is tested first because the device id comes from it. The claimed user_id
    // must also match the token's owner, or one player could act under another's id.
    if (!found || !tk_.Verify(found->device_id, request.Header("tk")) || common.user_id != found->user_id)
      return RefuseFromAddress(address, Unauthorized(), "unauthorized");
    context.user_id = found->user_id;
    context.device_id = found->device_id;
    // The "u:" prefix keeps user 7 apart from an address key in the same limiter. This refusal
    // carries the user_id because the player is verified by now.
    if (!limiter_.Allow("u:" + std::to_string(found->user_id))) {
      Outcome limited = Refuse(RateLimited(), "rate_limited");
      limited.context.user_id = found->user_id;
      return limited;
    }
  } else if (auth == CommandTable::Auth::NONE && !limiter_.Allow("a:" + address)) {
    return Refuse(RateLimited(), "rate_limited");
  }

  // The common configuration is the same for everyone and changes nothing: a replay of it is
  // harmless, and leaving it out keeps unverified senders from filling the nonce memory.
  if (auth != CommandTable::Auth::NONE) {
    // This process's memory is asked first, so the database is queried only for nonces that are
    // new here.
    auto verdict = replay_.Check(common.time, nonce, now);
    // Another process may have served this body: the database holds the nonces of them all.
    if (verdict == ReplayGuard::Verdict::FRESH && store_.SharedByProcesses() && window > 0 &&
        !RememberShared(nonce, common.time + window, now))
      verdict = ReplayGuard::Verdict::REPLAYED;
    // A verdict that is neither FRESH nor REPLAYED is answered as an expired request.
    if (verdict != ReplayGuard::Verdict::FRESH) {
      Outcome refused = verdict == ReplayGuard::Verdict::REPLAYED
                            ? Refuse(Fail(ErrorCode::REPLAYED, "This request has already been received."), "replayed")
                            : Refuse(Expired(), "stale_time");
      refused.context.user_id = context.user_id;
      return refused;
    }
  }
  outcome.passed = true;
  return outcome;
}

}  // namespace pellumo::server
