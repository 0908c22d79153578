// Test support: the real game server in-process with the test's rules.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "server/EmbeddedServer.h"

namespace testsupport {

// The game server on loopback with the shipped rules, the request rate limits off, the client
// on a virtual clock (tests pin and move the client's clock, and its frames outrun real time),
// and `overrides` merged over them; its rules file is written to `rulesFile`. Null with `*error`
// set when it cannot start.
inline std::unique_ptr<pellumo::server::EmbeddedServer> StartTestServer(const std::filesystem::path& dataDir,
                                                                        const std::filesystem::path& rulesFile,
                                                                        const nlohmann::json& overrides,
                                                                        std::string* error,
                                                                        const std::string& questions = "") {
  nlohmann::json rules = {{"server", {{"rate_limit_per_second", 0}, {"register_per_minute", 0}}}};
  rules.merge_patch(overrides);
  std::ofstream(rulesFile) << rules.dump();
  pellumo::server::EmbeddedServer::Options o;
  o.data_dir = dataDir.string();
  o.config_path = rulesFile.string();
  o.questions_path = questions;
  o.virtual_client_clock = true;
  return pellumo::server::EmbeddedServer::Start(o, error);
}

}  // namespace testsupport
