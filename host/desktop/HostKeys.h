#pragma once

#include <filesystem>

#include "engine/base/Result.h"
#include "protocol/wire/BodyCipher.h"

namespace pellumo {

struct AppSettings;

// The two secrets of the desktop host: the request body key and the "tk" key. Each comes from
// the first of
//   1. the environment, PELLUMO_BODY_KEY / PELLUMO_TK_KEY (as for the server);
//   2. the client's settings, "body_key" / "tk_key";
//   3. the key file of the user data directory (wire::kKeyFileName), which an embedded server
//      shares; it is created with random keys, owner-only, when it does not exist yet.
// Every key is 64 hexadecimal characters. Errors name the source, never the key material.
struct HostKeys {
  wire::Key32 bodyKey{};
  wire::Key32 tkKey{};

  static engine::Result<HostKeys> Load(const AppSettings& settings, const std::filesystem::path& dataDir);
};

}  // namespace pellumo
