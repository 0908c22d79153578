// What the command handlers share: the configuration, the store, the question bank, the tk
// signer, and helpers for the steps every handler repeats.
#pragma once

#include "protocol/wire/AccountRecords.h"
#include "protocol/wire/BodyCipher.h"
#include "server/api/CommandTable.h"
#include "server/api/Result.h"
#include "server/ops/Logger.h"
#include "server/rules/GameConfig.h"
#include "server/rules/PlayerRules.h"
#include "server/rules/QuestionBank.h"
#include "server/rules/ReviewQueue.h"
#include "server/rules/TeaserLevels.h"
#include "server/store/Store.h"

#include <optional>
#include <string>

namespace pellumo::server {

class OperatorConsole;

struct Services {
  const GameConfig& config;
  Store& store;
  const QuestionBank& bank;
  const wire::TkSigner& tk;
  std::string public_url;  // e.g. http://127.0.0.1:8080
  Logger& log;
  const TeaserLevels& levels;  // what each teaser level pays
  // The operator console, where other subsystems add their tables (null in tests without it).
  OperatorConsole* console = nullptr;

  EnergyRule Energy() const { return EnergyRule(config.energy); }
  // The review queue of cash-outs and draw prizes.
  ReviewQueue Queue() const { return ReviewQueue(config.withdraw); }
  std::int64_t Today(std::int64_t now) const { return DayNumber(now, config.day_offset_minutes); }

  // Loads the player and brings time-driven state up to `now` (energy, the gift day).
  Result<PlayerRow> LoadPlayer(StoreTx& tx, int user_id, std::int64_t now) const;

  // The ConfigData view of a prepared player row.
  wire::ConfigData ConfigView(StoreTx& tx, const PlayerRow& p, std::int64_t now) const;
};

// Runs `fn(StoreTx&) -> Result<T>` in one write transaction, committed only on success (the
// store may batch it with other requests' writes; see Store::Write).
template <class T, class Fn>
Result<T> InWrite(Store& store, Fn&& fn) {
  std::optional<Result<T>> result;
  store.Write([&](StoreTx& tx) {
    result.emplace(fn(tx));
    return result->ok();
  });
  return std::move(*result);
}

// Runs `fn(StoreTx&) -> Result<T>` in a read-only transaction.
template <class T, class Fn>
Result<T> InRead(Store& store, Fn&& fn) {
  auto tx = store.Begin(false);
  return fn(*tx);
}

// Field checks that answer INVALID_FIELD with the field's name.
std::optional<Failure> CheckLength(const std::string& value, const char* field, std::size_t min, std::size_t max);
std::optional<Failure> CheckRange(long long value, const char* field, long long min, long long max);

// The daily counter of ad rewards of one RewardTypeSend key.
std::string AdCounterName(std::string_view reward_key);

// Lowercase hex HMAC-SHA256 of a postback's "user_id:transaction_id:amount:platform_id".
std::string PostbackSignature(const wire::Key32& secret, const std::string& message);

// The offer-wall provider's postback (GET /offerwall/postback, see docs/protocol.md).
HttpResponse HandleOfferWallPostback(const Services& services, const wire::Key32& secret, const HttpRequest& request,
                                     std::int64_t now);

void RegisterAccountCommands(CommandTable& table, const Services& services);
void RegisterConfigCommands(CommandTable& table, const Services& services);
void RegisterRewardCommands(CommandTable& table, const Services& services);
void RegisterQuizCommands(CommandTable& table, const Services& services);
void RegisterSlotCommands(CommandTable& table, const Services& services);
void RegisterSignCommands(CommandTable& table, const Services& services);
void RegisterShopCommands(CommandTable& table, const Services& services);
void RegisterRankCommands(CommandTable& table, const Services& services);
void RegisterDrawCommands(CommandTable& table, const Services& services);
void RegisterCashOutCommands(CommandTable& table, const Services& services);
void RegisterTeaserCommands(CommandTable& table, const Services& services);

}  // namespace pellumo::server
