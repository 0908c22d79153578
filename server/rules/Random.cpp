/*
 * Supplies randomness and hashing on top of libsodium, with each path that calls the library going
 * through EnsureSodium first.
 */
#include "server/rules/Random.h"

#include "protocol/wire/BodyCipher.h"

#include <sodium.h>

#include <cstdlib>

namespace pellumo::server {
namespace {

void EnsureSodium() {
  // The static initialiser runs once even when several threads arrive together. sodium_init
  // returns a negative value only on failure, and the process stops rather than run without a
  // working random source.
  static const int ready = sodium_init();
  if (ready < 0) std::abort();
}

}  // namespace

std::mt19937_64& ThreadRng() {
  thread_local std::mt19937_64 rng = [] {
    EnsureSodium();
    std::uint64_t seed = 0;
    randombytes_buf(&seed, sizeof seed);
    return std::mt19937_64(seed);
  }();
  return rng;
}

int RandomInt(int low, int high) {
  // uniform_int_distribution requires low <= high, so a reversed range yields low.
  if (high <= low) return low;
  return std::uniform_int_distribution<int>(low, high)(ThreadRng());
}

std::string RandomHexToken(std::size_t bytes) {
  EnsureSodium();
  // Each byte becomes two digits: 16 bytes give a 32-character token.
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  return wire::ToHex(raw);
}

std::string Sha256(const std::string& text) {
  EnsureSodium();
  std::string digest(crypto_hash_sha256_BYTES, '\0');
  crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()), reinterpret_cast<const unsigned char*>(text.data()),
                     text.size());
  return digest;
}

}  // namespace pellumo::server
