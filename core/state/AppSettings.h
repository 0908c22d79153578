#pragma once

#include <filesystem>
#include <string>

#include "engine/base/Result.h"

namespace pellumo {

// The client's settings: what a build or an installation decides rather than the server. Read
// from "settings.json" in the user data directory (docs/settings.md describes every key); a
// missing file or key keeps the default. The program loads it before the scene starts and
// installs it with SetCurrent; everything else reads Current().
struct AppSettings {
  static constexpr const char* kFileName = "settings.json";

  // Request body key and "tk" key, 64 hexadecimal characters each. Empty: the environment or
  // the embedded server's key file decides. Secrets: never logged, never written back.
  std::string bodyKey;
  std::string tkKey;
  bool debug = false;         // the host reports a debug build (test URLs, logging)
  std::string referrers;      // the install referrer the host reports; "" for none
  std::string supportEmail;   // where the contact action addresses its mail
  std::string storePageUrl;   // the address shared by the share buttons
  std::string termsUrl;       // the terms-of-service page the side menu's rules link opens
  std::string privacyUrl;     // the privacy-policy page the side menu's privacy link opens
  // Base URLs (scheme, host and port; no path) of the game API and of the common-configuration
  // API, for production and for debug builds. Empty: the embedded server.
  std::string releaseHost;
  std::string testHost;
  std::string releaseCommonHost;
  std::string testCommonHost;
  std::string packageName = "com.pellumo.game";  // the application's package id
  // Longest a request to the game server may take, from its start to the whole answer, in
  // seconds (the connection itself has kHttpConnectSeconds); past it the request has failed as
  // a network failure does. At least 1.
  double httpTimeoutSeconds = 15;
  static constexpr double kHttpConnectSeconds = 5;

  // The settings in `file`; defaults when it does not exist. A file that is not a JSON object,
  // or a key of the wrong type, is an error naming the file and the key. A file holding keys
  // that others may read is narrowed to owner-only (0600).
  static engine::Result<AppSettings> Load(const std::filesystem::path& file);
  // Parses settings text; `origin` names it in error messages.
  static engine::Result<AppSettings> Parse(const std::string& text, const std::string& origin);

  static const AppSettings& Current();
  static void SetCurrent(AppSettings settings);
};

}  // namespace pellumo
