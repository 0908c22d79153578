// The random numbers of a draw or a spin that anyone can check afterwards: a stream of numbers
// that is a fixed function of a secret seed (fixed, and its SHA-256 published, before the outcome
// is decided; revealed after) and of a text naming what is decided. docs/fairness.md describes
// the construction so that others can write their own verifier.
//
//   block k  = HMAC-SHA256(key = the 32 seed bytes, data = message || decimal(k)), k = 0, 1, ...
//   words    = each block read as four big-endian 64-bit words, blocks in order
//   Below(n) = the next word x with x < 2^64 - (2^64 mod n) (others are skipped, so every
//              value is equally likely), then x mod n
#pragma once

#include "protocol/wire/BodyCipher.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellumo::server {

using Seed = wire::Key32;

// A fresh seed from the operating system's random source.
Seed NewSeed();
// 64 lowercase hexadecimal characters; ParseSeed reads them back (either case), nullopt otherwise.
std::string SeedToHex(const Seed& seed);
std::optional<Seed> ParseSeed(std::string_view hex);
// The published commitment: lowercase hexadecimal SHA-256 of the 32 seed bytes.
std::string SeedHash(const Seed& seed);

class FairStream {
 public:
  FairStream(const Seed& seed, std::string message);

  // The next 64-bit word of the stream.
  std::uint64_t Next();
  // A uniform number in [0, n); n must be at least 1.
  std::uint64_t Below(std::uint64_t n);
  // Lowercase hexadecimal of block 0: it changes with any change of the seed or the message.
  std::string Digest() const;

 private:
  void Refill();

  Seed seed_;
  std::string message_;
  std::uint64_t block_ = 0;  // the next block to compute
  unsigned char words_[32] = {};
  int used_ = 4;             // words of words_ taken (4: compute the next block)
};

}  // namespace pellumo::server
