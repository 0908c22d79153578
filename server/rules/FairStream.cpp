/*
 * Produces numbers from HMAC blocks computed as they are needed. Next hands out the four words of
 * a block and calls Refill when they are used up; Below draws from Next until a word fits. The
 * order of calls is therefore part of the result, and a verifier has to repeat it.
 */
#include "server/rules/FairStream.h"

#include <sodium.h>

#include <cstdlib>

namespace pellumo::server {
namespace {

void EnsureSodium() {
  // A function-local static runs sodium_init once, even when threads arrive together.
  static const int ready = sodium_init();
  if (ready < 0) std::abort();
}

void Hmac(const Seed& seed, const std::string& data, unsigned char out[32]) {
  EnsureSodium();
  crypto_auth_hmacsha256(out, reinterpret_cast<const unsigned char*>(data.data()), data.size(), seed.data());
}

}  // namespace

Seed NewSeed() { return wire::RandomKey(); }

std::string SeedToHex(const Seed& seed) { return wire::KeyToHex(seed); }

std::optional<Seed> ParseSeed(std::string_view hex) { return wire::ParseHexKey(hex); }

std::string SeedHash(const Seed& seed) {
  EnsureSodium();
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, seed.data(), seed.size());
  return wire::ToHex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

FairStream::FairStream(const Seed& seed, std::string message) : seed_(seed), message_(std::move(message)) {}

void FairStream::Refill() {
  Hmac(seed_, message_ + std::to_string(block_), words_);
  ++block_;
  used_ = 0;
}

std::uint64_t FairStream::Next() {
  if (used_ == 4) Refill();
  std::uint64_t x = 0;
  // Shifting bytes in one by one gives the same big-endian value on any host.
  for (int i = 0; i < 8; ++i) x = (x << 8) | words_[used_ * 8 + i];
  ++used_;
  return x;
}

std::uint64_t FairStream::Below(std::uint64_t n) {
  if (n <= 1) return 0;
  // 2^64 mod n, computed in 64 bits: (2^64 - n) mod n.
  const std::uint64_t skip = (0 - n) % n;
  const std::uint64_t limit = 0 - skip;  // 2^64 - skip, where 0 stands for 2^64 (skip 0)
  for (;;) {
    const std::uint64_t x = Next();
    if (skip == 0 || x < limit) return x % n;
  }
}

std::string FairStream::Digest() const {
  unsigned char block[32];
  // Block 0 is computed afresh into a local buffer, so asking for the digest does not advance the
  // stream.
  Hmac(seed_, message_ + "0", block);
  return wire::ToHex(std::string_view(reinterpret_cast<const char*>(block), sizeof block));
}

}  // namespace pellumo::server
