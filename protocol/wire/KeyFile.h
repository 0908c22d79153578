// The key file that an embedded server creates in the user data directory and the client reads:
// a JSON object {"body_key": "<64 hex>", "tk_key": "<64 hex>", "offerwall_secret": "<64 hex>"},
// readable and writable by its owner only (mode 0600).
#pragma once

#include "protocol/wire/BodyCipher.h"

#include <string>

namespace pellumo::wire {

inline constexpr const char* kKeyFileName = "server_keys.json";

struct KeySet {
  Key32 body_key{};          // request body cipher
  Key32 tk_key{};            // "tk" header HMAC
  Key32 offerwall_secret{};  // offer-wall postback signature
};

struct KeyFileResult {
  bool ok = false;
  KeySet keys;
  std::string error;  // why it failed, without any key material
};

// Reads the key file at `path`.
KeyFileResult ReadKeyFile(const std::string& path);

// Reads the key file at `path`, or creates it with fresh random keys when it does not exist.
// An existing file is made owner-only if its mode allows anyone else to read it.
KeyFileResult LoadOrCreateKeyFile(const std::string& path);

}  // namespace pellumo::wire
