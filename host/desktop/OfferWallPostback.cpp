/*
 * Works out where offer credits are sent and under which secret, then builds the signed request
 * URL. Resolve settles the URL and the secret independently, so a custom URL can go with the key
 * file's secret. Url then combines the result with a signature over the same four values.
 */
#include "host/desktop/OfferWallPostback.h"

#include "protocol/wire/KeyFile.h"

namespace pellumo {

engine::Result<OfferWallPostback> OfferWallPostback::Resolve(const OfferWallSettings& settings,
                                                             const std::filesystem::path& dataDir,
                                                             const std::string& gameServerUrl) {
  OfferWallPostback postback;
  postback.baseUrl = settings.postbackUrl.empty() ? gameServerUrl : settings.postbackUrl;
  while (!postback.baseUrl.empty() && postback.baseUrl.back() == '/') postback.baseUrl.pop_back();
  // Trailing slashes are gone by now, so Url can append its path with a single slash, and a base
  // of nothing but slashes counts as empty.
  if (postback.baseUrl.empty()) return engine::Error{"offer wall: no server to send postbacks to"};
  if (!settings.postbackSecret.empty()) {
    auto key = wire::ParseHexKey(settings.postbackSecret);
    // A malformed secret stops here instead of falling back to the key file.
    if (!key) return engine::Error{"offer wall: \"offer_wall.postback_secret\" must be 64 hexadecimal characters"};
    postback.secret = *key;
    return postback;
  }
  const std::filesystem::path keyFile = dataDir / wire::kKeyFileName;
  wire::KeyFileResult keys = wire::ReadKeyFile(keyFile.string());
  if (!keys.ok) return engine::Error{"offer wall: no postback secret in the settings, and " + keys.error};
  postback.secret = keys.keys.offerwall_secret;
  return postback;
}

std::string OfferWallPostback::Signature(const wire::Key32& secret, int userId, std::string_view transactionId,
                                         int amount, int platformId) {
  // User 7, transaction abc, amount 50 and platform 2 give "7:abc:50:2".
  const std::string message = std::to_string(userId) + ":" + std::string(transactionId) + ":" + std::to_string(amount) +
                              ":" + std::to_string(platformId);
  return wire::TkSigner(secret).Sign(message);
}

std::string OfferWallPostback::Url(int userId, std::string_view transactionId, int amount, int platformId) const {
  // transactionId goes in without URL escaping, so it must keep to the characters the header
  // allows.
  return baseUrl + "/offerwall/postback?user_id=" + std::to_string(userId) +
         "&transaction_id=" + std::string(transactionId) + "&amount=" + std::to_string(amount) +
         "&platform_id=" + std::to_string(platformId) +
         "&sig=" + Signature(secret, userId, transactionId, amount, platformId);
}

}  // namespace pellumo
