/*
 * Returns the stored identifier, or draws 16 random bytes, formats them as a UUID and saves the
 * result.
 */
#include "engine/services/DeviceIdentity.h"

#include "engine/base/Log.h"
#include "engine/services/KeyValueStore.h"

#include <sodium.h>

#include <array>
#include <cstdio>
#include <cstdint>

namespace engine {

std::string DeviceIdentity::Get(KeyValueStore& store) {
  std::string id = store.GetString(kStoreKey);
  if (!id.empty()) return id;
  id = Generate();
  store.SetString(kStoreKey, id);
  // A failed flush only logs a warning; the caller still gets the new identifier.
  if (auto failure = store.Flush()) {
    Log::Warning("device identity: not saved (" + *failure + "); a new one will be made next run");
  }
  return id;
}

std::string DeviceIdentity::Generate() {
  if (sodium_init() < 0) Log::Error("device identity: libsodium failed to start");
  std::array<std::uint8_t, 16> b{};
  randombytes_buf(b.data(), b.size());
  // Keeps the low four bits and sets the high four to 4: 0xab becomes 0x4b.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);  // version 4: random
  // Keeps the low six bits, so the first digit is 8, 9, a or b: 0xff becomes 0xbf.
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  // 32 hex digits, 4 hyphens and the terminating null.
  char text[37];
  std::snprintf(text, sizeof text,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

}  // namespace engine
