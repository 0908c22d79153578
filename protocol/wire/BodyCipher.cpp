/*
 * Seals and opens message text with libsodium and signs identifiers with a keyed hash. A key
 * arrives as hex text through ParseHexKey or fresh from RandomKey, and each class keeps its own
 * copy. Encrypt builds nonce, ciphertext and tag in one buffer before encoding it; Decrypt undoes
 * those steps in reverse and gives up at the first one that fails. The constructors and RandomKey
 * initialise libsodium first, so the methods can rely on it being ready.
 */
#include "protocol/wire/BodyCipher.h"

#include <sodium.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <vector>

namespace pellumo::wire {
namespace {

void EnsureSodium() {
  // sodium_init is thread-safe and idempotent; it fails only when no random source exists.
  static const int ready = sodium_init();
  // sodium_init returns 0 the first time and 1 when the library is already set up, so only a
  // negative value is a failure.
  if (ready < 0) std::abort();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Key32> ParseHexKey(std::string_view hex) {
  // The exact length keeps the pair reads below in bounds: the last byte, i = 31, reads characters
  // 62 and 63.
  if (hex.size() != 64) return std::nullopt;
  Key32 key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    const int hi = HexDigit(hex[2 * i]);
    const int lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The first character of a pair is the high half: "af" gives 10 * 16 + 15 = 175.
    key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return key;
}

std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    // Plain char may be signed; without the cast a byte such as 0xAF could shift to a negative
    // index into kDigits.
    const auto b = static_cast<unsigned char>(ch);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

std::string KeyToHex(const Key32& key) {
  return ToHex(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

Key32 RandomKey() {
  EnsureSodium();
  Key32 key{};
  randombytes_buf(key.data(), key.size());
  return key;
}

BodyCipher::BodyCipher(const Key32& key) : key_(key) { EnsureSodium(); }

std::string BodyCipher::Encrypt(std::string_view plaintext) const {
  constexpr std::size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
  constexpr std::size_t kTag = crypto_aead_xchacha20poly1305_ietf_ABYTES;
  // Two bytes of text need 24 + 2 + 16 = 42 raw bytes, which become 56 base64 characters.
  std::vector<unsigned char> raw(kNonce + plaintext.size() + kTag);
  // The nonce has to be in place before the encrypt call, which reads it from the front of the
  // same buffer.
  randombytes_buf(raw.data(), kNonce);
  unsigned long long written = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(raw.data() + kNonce, &written,
                                             reinterpret_cast<const unsigned char*>(plaintext.data()),
                                             plaintext.size(), nullptr, 0, nullptr, raw.data(), key_.data());
  assert(written == plaintext.size() + kTag);
  std::string encoded(sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), raw.data(), raw.size(), sodium_base64_VARIANT_ORIGINAL);
  encoded.resize(encoded.size() - 1);  // drop the terminating NUL
  return encoded;
}

std::optional<std::string> BodyCipher::Decrypt(std::string_view body, std::array<std::uint8_t, 24>* nonce) const {
  constexpr std::size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
  constexpr std::size_t kTag = crypto_aead_xchacha20poly1305_ietf_ABYTES;
  // An upper bound on the decoded size, rounded up for a partial last group: 56 characters reserve
  // 45 bytes, of which 42 may be used.
  std::vector<unsigned char> raw(body.size() / 4 * 3 + 3);
  std::size_t rawLength = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder can succeed after stopping early at a foreign character, so
  // the end check is what rejects trailing text.
  if (sodium_base642bin(raw.data(), raw.size(), body.data(), body.size(), nullptr, &rawLength, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != body.data() + body.size())
    return std::nullopt;
  // Sizes are unsigned, so a shorter input would wrap in the subtraction below. Exactly 40 bytes
  // is valid and yields an empty text.
  if (rawLength < kNonce + kTag) return std::nullopt;
  std::string plain(rawLength - kNonce - kTag, '\0');
  unsigned long long plainLength = 0;
  // libsodium zeroes the output on failure: the return value is the verdict.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &plainLength,
                                                 nullptr, raw.data() + kNonce, rawLength - kNonce, nullptr, 0,
                                                 raw.data(), key_.data()) != 0)
    return std::nullopt;
  plain.resize(plainLength);
  static_assert(kNonce == 24);
  // Copied only after authentication has passed, so on any failure the caller's array keeps its
  // old contents.
  if (nonce) std::copy(raw.begin(), raw.begin() + kNonce, nonce->begin());
  return plain;
}

TkSigner::TkSigner(const Key32& key) : key_(key) { EnsureSodium(); }

std::string TkSigner::Sign(std::string_view device_id) const {
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, key_.data(), key_.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(device_id.data()), device_id.size());
  crypto_auth_hmacsha256_final(&state, mac);
  return ToHex(std::string_view(reinterpret_cast<const char*>(mac), sizeof mac));
}

// Recomputes the signature and compares the hex text byte for byte, so uppercase digits do not
// match.
bool TkSigner::Verify(std::string_view device_id, std::string_view tk) const {
  const std::string expected = Sign(device_id);
  // sodium_memcmp reads the same number of bytes from both sides, so the lengths must agree first;
  // the expected one is always 64 characters.
  if (tk.size() != expected.size()) return false;
  return sodium_memcmp(expected.data(), tk.data(), expected.size()) == 0;
}

}  // namespace pellumo::wire
