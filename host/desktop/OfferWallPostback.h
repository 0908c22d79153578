#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/base/Result.h"
#include "host/MonetisationSettings.h"
#include "protocol/wire/BodyCipher.h"

namespace pellumo {

// Where and how the desktop offer wall credits a completed task: the provider's postback to the
// game server (docs/protocol.md, "Offer-wall postback"),
//   GET <base>/offerwall/postback?user_id=&transaction_id=&amount=&platform_id=&sig=
// signed with HMAC-SHA256 under the offer-wall secret. A real provider sends it from its own
// server; the desktop stand-in sends it from the client, so it needs the secret, which only a
// developer's settings or the embedded server's key file hold.
struct OfferWallPostback {
  std::string baseUrl;
  wire::Key32 secret{};

  // The settings' postback URL and secret; without them the game server's base URL
  // `gameServerUrl` and the secret of the embedded server's key file in `dataDir`. An error says
  // which is missing or broken, never the secret.
  static engine::Result<OfferWallPostback> Resolve(const OfferWallSettings& settings, const std::filesystem::path& dataDir,
                                                   const std::string& gameServerUrl);

  // The signed request for one credit. `transactionId` must be 1 to 64 of A-Z a-z 0-9 - _ .
  std::string Url(int userId, std::string_view transactionId, int amount, int platformId) const;
  // Lowercase hexadecimal HMAC-SHA256 of "user_id:transaction_id:amount:platform_id".
  static std::string Signature(const wire::Key32& secret, int userId, std::string_view transactionId, int amount,
                               int platformId);
};

}  // namespace pellumo
