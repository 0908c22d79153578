// The in-process form: a free loopback port, keys created once in an owner-only key file that a
// client reads to speak to it, and the same keys (and data) after a restart.
#include "BattleFixture.h"
#include "ServerFixture.h"

#include "server/EmbeddedServer.h"

#include <sys/stat.h>

namespace pellumo::server::test {
namespace {

Json Register(const std::string& url, const wire::KeySet& keys, const std::string& device) {
  const auto colon = url.rfind(':');
  LoopbackClient client("127.0.0.1", static_cast<unsigned short>(std::stoi(url.substr(colon + 1))));
  const Json form = {{"version_code", 6}, {"user_id", 0}, {"time", 0}, {"device_id", device}, {"platform", 1}};
  const auto response = client.Send("POST", "/user/register", {{"tk", wire::TkSigner(keys.tk_key).Sign(device)}},
                                    wire::BodyCipher(keys.body_key).Encrypt(form.dump()));
  return Json::parse(response.body, nullptr, false);
}

TEST(EmbeddedServer, StartsOnLoopbackWithAKeyFileTheClientCanUse) {
  TempDir dir;
  EmbeddedServer::Options options;
  options.data_dir = dir.path();
  options.questions_path = std::string(PELLUMO_TEST_DATA) + "/questions.json";
  options.log_level = LogLevel::OFF;
  std::string error;
  auto server = EmbeddedServer::Start(options, &error);
  ASSERT_TRUE(server) << error;
  EXPECT_EQ(server->url().rfind("http://127.0.0.1:", 0), 0u) << server->url();

  struct stat info {};
  ASSERT_EQ(::stat(server->key_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const auto keys = wire::ReadKeyFile(server->key_file());
  ASSERT_TRUE(keys.ok) << keys.error;
  const Json first = Register(server->url(), keys.keys, "embedded-device");
  ASSERT_EQ(first["code"], 0) << first.dump();
  EXPECT_EQ(first["data"]["is_new"], 1);
  server->Stop();
  server.reset();

  // Started again on the same directory: same keys, same account.
  auto again = EmbeddedServer::Start(options, &error);
  ASSERT_TRUE(again) << error;
  const auto sameKeys = wire::ReadKeyFile(again->key_file());
  EXPECT_EQ(sameKeys.keys.body_key, keys.keys.body_key);
  const Json second = Register(again->url(), keys.keys, "embedded-device");
  EXPECT_EQ(second["data"]["user_id"], first["data"]["user_id"]);
  EXPECT_EQ(second["data"]["is_new"], 0);
}

TEST(EmbeddedServer, ReportsWhyItCannotStart) {
  TempDir dir;
  EmbeddedServer::Options options;
  options.data_dir = dir.path();
  options.config_path = dir.path() + "/missing-config.json";
  options.log_level = LogLevel::OFF;
  std::string error;
  EXPECT_FALSE(EmbeddedServer::Start(options, &error));
  EXPECT_NE(error.find("missing-config.json"), std::string::npos) << error;
}

TEST(EmbeddedServer, ServesTheBattleServerOnItsOwnUrl) {
  TempDir dir;
  EmbeddedServer::Options options;
  options.data_dir = dir.path();
  options.questions_path = std::string(PELLUMO_TEST_DATA) + "/questions.json";
  options.log_level = LogLevel::OFF;
  std::string error;
  auto server = EmbeddedServer::Start(options, &error);
  ASSERT_TRUE(server) << error;
  const auto port = static_cast<unsigned short>(std::stoi(server->url().substr(server->url().rfind(':') + 1)));
  BattleClient client(port, std::string(48, 'f'));
  ASSERT_TRUE(client.Next("open"));
  const auto refused = client.Next("businessError");
  ASSERT_TRUE(refused) << "the battle server answered on the embedded server's port";
  EXPECT_EQ((*refused)["code"], 9001);
}

}  // namespace
}  // namespace pellumo::server::test
