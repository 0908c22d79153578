// What a command request passes before its handler runs, in this order:
//   1. REGISTER: its own limit per client address;
//   2. the body deciphers and is a JSON object with the common fields;
//   3. its time is within the request window of the server's clock;
//   4. a player's command: the token, "tk" and user_id identify the player;
//   5. the rate limit of the verified player, or of the client address for everything that is
//      not (common configuration, and every failure of steps 2 to 4);
//   6. except for the common configuration, the body's nonce was not seen within the window (a
//      replay): in this process's memory, and, when other processes share the store, in the
//      database they all write.
// Buckets and nonces are kept only for verified players, registrations (already limited per
// address) and addresses, so random headers or bodies cannot grow them.
#pragma once

#include "protocol/wire/BodyCipher.h"
#include "protocol/wire/WireRecord.h"
#include "server/api/CommandTable.h"
#include "server/api/Result.h"
#include "server/ops/RateLimiter.h"
#include "server/ops/ReplayGuard.h"
#include "server/rules/GameConfig.h"
#include "server/store/Store.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace pellumo::server {

class RequestGate {
 public:
  RequestGate(const GameConfig& config, const wire::BodyCipher& cipher, const wire::TkSigner& tk, Store& store);

  struct Outcome {
    bool passed = false;
    wire::Json body;          // the deciphered record (when passed)
    RequestContext context;   // the player, the clock (when passed; user_id also on refusals after step 4)
    Failure failure;          // the answer (when refused)
    const char* reason = "";  // the refusal's word for the log and /metrics (when refused)
  };

  Outcome Check(CommandTable::Auth auth, const HttpRequest& request, std::int64_t now, std::int64_t now_ms);

  std::size_t buckets() const { return limiter_.size() + registerLimiter_.size(); }

 private:
  // A refusal that also takes one request from the client address's bucket; past it the answer
  // is RATE_LIMITED instead, so failed attempts are limited like any unverified request.
  Outcome RefuseFromAddress(const std::string& address, Failure failure, const char* reason);
  // Keeps a fresh body's nonce in the database, for a store that other processes share; false
  // when one of them (or this one) has kept it already.
  bool RememberShared(const ReplayGuard::Nonce& nonce, std::int64_t expires_at, std::int64_t now);

  const GameConfig& config_;
  const wire::BodyCipher& cipher_;
  const wire::TkSigner& tk_;
  Store& store_;
  RateLimiter limiter_;
  RateLimiter registerLimiter_;
  ReplayGuard replay_;
  std::atomic<std::int64_t> lastPrune_{0};
};

}  // namespace pellumo::server
