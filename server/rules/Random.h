// Random numbers for the rules (a per-thread generator) and unguessable tokens (the operating
// system's random source, for anything a client must not predict).
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace pellumo::server {

// A per-thread generator seeded from the operating system.
std::mt19937_64& ThreadRng();

// Uniform integer in [low, high].
int RandomInt(int low, int high);

// `bytes` random bytes as lowercase hexadecimal.
std::string RandomHexToken(std::size_t bytes);

// SHA-256 of `text`, as 32 raw bytes (tokens are stored this way, never in clear).
std::string Sha256(const std::string& text);

}  // namespace pellumo::server
