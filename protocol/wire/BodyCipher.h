// The request body cipher and the "tk" header, shared by the client and the game server.
//
// Body: standard padded base64 of a 24-byte random nonce followed by the
// XChaCha20-Poly1305-IETF ciphertext (with its 16-byte tag) of the UTF-8 JSON text, no
// additional data, under a 32-byte key.
// "tk": lowercase hexadecimal HMAC-SHA256 of the device identifier under a second 32-byte key.
// Keys are written as 64 hexadecimal characters (settings, environment, key file).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellumo::wire {

using Key32 = std::array<std::uint8_t, 32>;

// Parses 64 hexadecimal characters (either case); nullopt otherwise.
std::optional<Key32> ParseHexKey(std::string_view hex);

// 64 lowercase hexadecimal characters.
std::string KeyToHex(const Key32& key);

// A fresh key from the operating system's random source.
Key32 RandomKey();

// Lowercase hexadecimal of any bytes.
std::string ToHex(std::string_view bytes);

class BodyCipher {
 public:
  explicit BodyCipher(const Key32& key);

  // Enciphers with a fresh random nonce, so two calls give different bodies.
  std::string Encrypt(std::string_view plaintext) const;

  // nullopt when the text is not base64, too short, or fails authentication. With `nonce`, the
  // body's nonce is written there on success (a server remembers it to refuse replays).
  std::optional<std::string> Decrypt(std::string_view body, std::array<std::uint8_t, 24>* nonce = nullptr) const;

 private:
  Key32 key_;
};

class TkSigner {
 public:
  explicit TkSigner(const Key32& key);

  // Lowercase hexadecimal HMAC-SHA256 of `device_id`.
  std::string Sign(std::string_view device_id) const;

  // Constant-time comparison of `tk` with Sign(device_id).
  bool Verify(std::string_view device_id, std::string_view tk) const;

 private:
  Key32 key_;
};

}  // namespace pellumo::wire
