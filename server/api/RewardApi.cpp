// AD_BANNER_REWARD, OFFERWALLRECEIVE and the offer-wall postback.
#include "protocol/wire/WireEnums.h"
#include "server/api/Services.h"
#include "server/rules/Random.h"

#include <sodium.h>

#include <cctype>
#include <map>

namespace pellumo::server {

using wire::CmdEnum;
using wire::ErrorCode;
using Auth = CommandTable::Auth;

namespace {

// Ties the good a reward key pays to its config entry, which holds the daily count and the range
// of the amount. The pointer aims into the GameConfig given to AdKindOf, so an AdKind must not
// outlive that config.
struct AdKind {
  wire::RewardType type;
  const wire::AdReward* reward;
};

// An unknown text and a kind without a case both end as nullopt, which AD_BANNER_REWARD answers
// with INVALID_FIELD. Several keys can pay the same good from different entries, as the three
// lantern keys do.
std::optional<AdKind> AdKindOf(const GameConfig& config, std::string_view key) {
  const auto kind = wire::RewardTypeSendFromText(key);
  if (!kind) return std::nullopt;
  const auto& c = config.ad_config;
  switch (*kind) {
    case wire::RewardTypeSend::AD_REWARD: return AdKind{wire::RewardType::COIN, &c.ad_reward};
    case wire::RewardTypeSend::LANTERN_REWARD: return AdKind{wire::RewardType::LANTERN, &c.ad_prop_reward};
    case wire::RewardTypeSend::ENERGY_REWARD: return AdKind{wire::RewardType::ENERGY, &c.ad_energy_reward};
    case wire::RewardTypeSend::LANTERN_NOT_ENOUGH: return AdKind{wire::RewardType::LANTERN, &c.not_enough_prop_reward};
    case wire::RewardTypeSend::TEASER_GIFT_LANTERN: return AdKind{wire::RewardType::LANTERN, &c.teaser_gift_lantern};
  }
  return std::nullopt;
}

// Accepts 1 to 64 characters: letters, digits, '-', '_' and '.'. Keeping ',' and ':' out matters,
// because the first separates ids in OFFERWALLRECEIVE and the second separates the fields of the
// signed postback message.
bool IsTransactionId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  // isalnum is undefined for negative values other than EOF, hence the cast to unsigned char
  // before the call.
  for (const char c : id)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
  return true;
}

// Empty pieces are kept, so "a,,b" gives three ids and "a," gives two, the last one empty. The
// caller then refuses the whole list, since IsTransactionId rejects an empty id.
std::vector<std::string> SplitIds(const std::string& text) {
  std::vector<std::string> ids;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string::npos ? text.size() : comma;
    ids.push_back(text.substr(start, end - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ids;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Query parameters, percent-decoded ('+' is a space). Repeated names keep the first value.
std::map<std::string, std::string> ParseQuery(std::string_view query) {
  std::map<std::string, std::string> params;
  // "%41" becomes 4 * 16 + 1 = 65, the letter A. A '%' without two hex digits after it is copied
  // as it stands instead of failing the query.
  const auto decode = [](std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '+') {
        out += ' ';
      } else if (raw[i] == '%' && i + 2 < raw.size() && HexValue(raw[i + 1]) >= 0 && HexValue(raw[i + 2]) >= 0) {
        out += static_cast<char>(HexValue(raw[i + 1]) * 16 + HexValue(raw[i + 2]));
        i += 2;
      } else {
        out += raw[i];
      }
    }
    return out;
  };
  std::size_t start = 0;
  while (start < query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view pair = query.substr(start, end - start);
    const std::size_t equals = pair.find('=');
    // The split on '&' and on the first '=' comes before decoding, so an encoded "%26" or "%3D"
    // stays part of its name or value. "a=b=c" gives a the value "b=c", and a piece without '=' is
    // dropped.
    if (equals != std::string_view::npos) params.try_emplace(decode(pair.substr(0, equals)), decode(pair.substr(equals + 1)));
    start = end + 1;
  }
  return params;
}

// Takes plain digits only: a sign, a space or an empty text gives nullopt. The limit of 12 digits
// keeps the value at or below 999999999999, so the multiplication cannot overflow a long long.
std::optional<long long> ParseDecimal(const std::string& text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

HttpResponse Text(int status, std::string body) { return HttpResponse{status, "text/plain", std::move(body) + "\n"}; }

}  // namespace

// The 32-byte MAC comes back as 64 hex digits. The streaming calls are used because they take the
// key length as an argument and the message as a std::string of any size.
std::string PostbackSignature(const wire::Key32& secret, const std::string& message) {
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, secret.data(), secret.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()), message.size());
  crypto_auth_hmacsha256_final(&state, mac);
  return wire::ToHex(std::string_view(reinterpret_cast<const char*>(mac), sizeof mac));
}

// Checks the parameters, then the signature, and opens a transaction only after both. It records a
// task but credits no coins; the player collects them later through OFFERWALLRECEIVE.
HttpResponse HandleOfferWallPostback(const Services& s, const wire::Key32& secret, const HttpRequest& request,
                                     std::int64_t now) {
  auto params = ParseQuery(request.query);
  // operator[] adds an empty value for a missing name, which ParseDecimal turns into nullopt, so a
  // missing number is answered with 400 like a malformed one.
  const auto user = ParseDecimal(params["user_id"]);
  const auto amount = ParseDecimal(params["amount"]);
  // A missing or empty platform_id counts as 1, and that 1 is also what goes into the signed
  // message.
  const auto platform = ParseDecimal(params["platform_id"].empty() ? "1" : params["platform_id"]);
  // This reference survives the later lookup of "sig", because inserting into a std::map does not
  // move its existing elements.
  const std::string& transaction = params["transaction_id"];
  // The range checks come before the casts to int further down, so the user id cannot be cut short
  // by them.
  if (!user || *user < 1 || *user > INT32_MAX || !amount || *amount < 1 || *amount > s.config.offerwall.max_amount ||
      !platform || (*platform != 1 && *platform != 2) || !IsTransactionId(transaction))
    return Text(400, "bad parameters");
  // Built from the parsed numbers, not the raw text: an amount sent as "007" is signed as 7.
  const std::string message = std::to_string(*user) + ":" + transaction + ":" + std::to_string(*amount) + ":" +
                              std::to_string(*platform);
  const std::string expected = PostbackSignature(secret, message);
  const std::string& sig = params["sig"];
  // sodium_memcmp reads the same number of bytes from both sides, so the sizes must match first.
  // Its time does not depend on where the bytes differ, unlike that of ==.
  if (sig.size() != expected.size() || sodium_memcmp(sig.data(), expected.data(), expected.size()) != 0)
    return Text(403, "bad signature");
  auto tx = s.store.Begin(true);
  if (!tx->LoadPlayer(static_cast<int>(*user))) return Text(404, "unknown user");
  // The result only reaches the log. The answer is 200 whether or not a row was added, so a
  // postback sent again is still acknowledged.
  const bool added = tx->InsertOfferTask({static_cast<int>(*platform), transaction, static_cast<int>(*user),
                                          static_cast<int>(*amount), now, 0});
  tx->Commit();
  s.log.Info("offer wall task", {{"user", std::to_string(*user)}, {"amount", std::to_string(*amount)},
                                 {"new", added ? "1" : "0"}});
  return Text(200, "ok");
}

void RegisterRewardCommands(CommandTable& table, const Services& s) {
  table.Add<wire::AdBannerRewardForm>(CmdEnum::AD_BANNER_REWARD, Auth::PLAYER,
                                      [&s](RequestContext& ctx, const wire::AdBannerRewardForm& form) -> Result<wire::AdBannerReward> {
    const auto kind = AdKindOf(s.config, form.reward_key);
    if (!kind) return Fail(ErrorCode::INVALID_FIELD, "Invalid field: reward_key is not a known reward.");
    return InWrite<wire::AdBannerReward>(s.store, [&](StoreTx& tx) -> Result<wire::AdBannerReward> {
      auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!loaded) return loaded.failure();
      PlayerRow& p = loaded.value();
      const std::int64_t today = s.Today(ctx.now);
      // The counter is named after the reward key, not the good it pays, so each key uses up its
      // own daily limit.
      const std::string counter = AdCounterName(form.reward_key);
      const int used = tx.GetCounter(ctx.user_id, counter, today);
      const int limit = kind->reward->reward_count;
      if (used >= limit) return Fail(ErrorCode::LIMIT_REACHED, "Advertising limit has been reached.");
      // The hub's free coins wait out a cool-down between two claims (the client counts it down too).
      const bool banner = wire::RewardTypeSendFromText(form.reward_key) == wire::RewardTypeSend::AD_REWARD;
      if (banner) {
        // Seconds still to wait: claimed at 1000 with a cool-down of 300, a request at 1120 gets
        // 1000 + 300 - 1120 = 180.
        const std::int64_t wait = p.banner_claimed_at + s.config.ads.banner_cooldown_seconds - ctx.now;
        // A stamp of 0 means no claim yet. A stamp later than now does not block either, so a
        // clock that was set back cannot lock the player out.
        if (p.banner_claimed_at > 0 && wait > 0 && ctx.now >= p.banner_claimed_at)
          return Fail(ErrorCode::NOT_READY, "Free coins are not ready yet. Please wait " + std::to_string(wait) + " s.");
        p.banner_claimed_at = ctx.now;
      }
      // Counter, banner stamp and balance change in one transaction, so a claim is never counted
      // without being paid.
      tx.SetCounter(ctx.user_id, counter, today, used + 1);
      const int amount = RandomInt(kind->reward->min_reward, kind->reward->max_reward);
      wire::AdBannerReward data;
      data.reward_remaining_num = limit - used - 1;
      data.add_reward = amount;
      data.reward_type = static_cast<int>(kind->type);
      switch (kind->type) {
        case wire::RewardType::COIN:
          p.coin = SaturatingAdd(p.coin, amount);
          data.reward = p.coin;
          break;
        case wire::RewardType::LANTERN:
          p.prop = SaturatingAdd(p.prop, amount);
          data.reward = p.prop;
          break;
        case wire::RewardType::ENERGY:
          // Energy goes through its rule with the current time instead of a plain addition, and
          // the answer then reads the resulting level and countdown back from the row.
          s.Energy().Add(p, amount, ctx.now);
          data.reward = p.energy;
          data.cd = s.Energy().View(p, ctx.now).cd;
          break;
      }
      tx.SavePlayer(p);
      return data;
    });
  });

  table.Add<wire::OfferWallReceiveForm>(CmdEnum::OFFERWALLRECEIVE, Auth::PLAYER,
                                        [&s](RequestContext& ctx, const wire::OfferWallReceiveForm& form) -> Result<wire::OfferWallReceiveInfo> {
    if (auto bad = CheckRange(form.platform_id, "platform_id", 1, 2)) return *bad;
    // Room for 100 ids of 64 characters, each with a comma. The number of ids is checked
    // separately, because short ids could fit far more into the same length.
    if (auto bad = CheckLength(form.transaction_id, "transaction_id", 1, 100 * 65)) return *bad;
    const auto ids = SplitIds(form.transaction_id);
    if (ids.size() > 100) return Fail(ErrorCode::INVALID_FIELD, "Invalid field: transaction_id lists too many ids.");
    for (const auto& id : ids)
      if (!IsTransactionId(id)) return Fail(ErrorCode::INVALID_FIELD, "Invalid field: transaction_id.");
    return InWrite<wire::OfferWallReceiveInfo>(s.store, [&](StoreTx& tx) -> Result<wire::OfferWallReceiveInfo> {
      auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!loaded) return loaded.failure();
      PlayerRow& p = loaded.value();
      long long paid = 0;
      int claimed = 0;
      for (const auto& id : ids) {
        const auto task = tx.LoadOfferTask(form.platform_id, id);
        // Unknown ids and other players' tasks are skipped without an error, so the rest of the
        // list is still paid.
        if (!task || task->user_id != ctx.user_id) continue;
        // The amount counts only when this call did the marking. With tasks of 100 and 250 where
        // the first was claimed before, paid is 250 and claimed is 1.
        if (tx.MarkOfferTaskClaimed(form.platform_id, id, ctx.user_id, ctx.now)) {
          paid += task->amount;
          ++claimed;
        }
      }
      // Reached when no id in the list could be claimed, for whatever reason; a single success is
      // enough for a normal answer.
      if (claimed == 0) return Fail(ErrorCode::ALREADY_CLAIMED, "This reward has already been claimed.");
      p.coin = SaturatingAdd(p.coin, paid);
      tx.SavePlayer(p);
      return wire::OfferWallReceiveInfo{p.coin};
    });
  });
}

}  // namespace pellumo::server
