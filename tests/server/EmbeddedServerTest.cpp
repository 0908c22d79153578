// The in-process form: a free loopback port, keys created once in an owner-only key file that a
// client reads to speak to it, and the same keys (and data) after a restart; days in the local
// time zone; a client on a virtual clock not held to real time; the battle server on its URL.
#include "BattleFixture.h"
#include "ServerFixture.h"

#include "server/EmbeddedServer.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>

namespace pellumo::server::test {
namespace {

// Speaks to the server as a client would, using only the URL and the keys from the key file. The
// `tk` header signs the same device id that the encrypted form carries. The last argument of the
// parse turns exceptions off, so a body that is not JSON comes back as a discarded value.
Json Register(const std::string& url, const wire::KeySet& keys, const std::string& device) {
  const auto colon = url.rfind(':');
  LoopbackClient client("127.0.0.1", static_cast<unsigned short>(std::stoi(url.substr(colon + 1))));
  const Json form = {{"version_code", 6}, {"user_id", 0}, {"time", std::time(nullptr)}, {"device_id", device}, {"platform", 1}};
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
  // With a start position of 0, `rfind` can match only at the front, so this is a prefix test.
  EXPECT_EQ(server->url().rfind("http://127.0.0.1:", 0), 0u) << server->url();

  struct stat info {};
  ASSERT_EQ(::stat(server->key_file().c_str(), &info), 0);
  // `st_mode` also holds the file type; the mask keeps the permission bits, and 0600 is read and
  // write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir.path() + "/pellumo.db").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the database holds device ids and names";
  const auto keys = wire::ReadKeyFile(server->key_file());
  ASSERT_TRUE(keys.ok) << keys.error;
  const Json first = Register(server->url(), keys.keys, "embedded-device");
  ASSERT_EQ(first["code"], 0) << first.dump();
  EXPECT_EQ(first["data"]["is_new"], 1);
  // The first server is stopped and destroyed before the second one starts, so the two never share
  // the directory. `keys` and `first` are kept for comparison after the restart.
  server->Stop();
  server.reset();

  // Started again on the same directory: same keys, same account.
  auto again = EmbeddedServer::Start(options, &error);
  ASSERT_TRUE(again) << error;
  const auto sameKeys = wire::ReadKeyFile(again->key_file());
  EXPECT_EQ(sameKeys.keys.body_key, keys.keys.body_key);
  // Registers with the keys read before the restart, not with `sameKeys`, so a client that kept
  // its old keys is covered as well. The same `user_id` with `is_new` 0 shows that the account was
  // found again, not created anew.
  const Json second = Register(again->url(), keys.keys, "embedded-device");
  EXPECT_EQ(second["data"]["user_id"], first["data"]["user_id"]);
  EXPECT_EQ(second["data"]["is_new"], 0);
}

// Sets the process's time zone for one test.
class ZoneScope {
 public:
  // Copies the old value before `setenv`, which may invalidate the pointer from `getenv`. The zone
  // belongs to the whole process, so the object must outlive any server that is meant to see it.
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneScope() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Empty when TZ was not set at all, which differs from TZ set to an empty string; the destructor
  // restores either state.
  std::optional<std::string> old_;
};

TEST(EmbeddedServer, ItsDaysFollowTheLocalTimeZoneUnlessItsRulesNameOne) {
  ZoneScope zone("PLM-8");  // POSIX spelling of UTC+8
  struct Case {
    const char* rules;  // "" = no rules file
    int offset;
  };
  // 480 is 8 * 60 minutes. The second case has a rules file that says nothing about the day
  // offset, so the zone still decides; the third names an offset, which wins even though it is
  // negative.
  const Case cases[] = {{"", 480}, {R"({"energy": {"max_energy": 9}})", 480}, {R"({"day_offset_minutes": -60})", -60}};
  for (const Case& c : cases) {
    TempDir dir;
    EmbeddedServer::Options options;
    options.data_dir = dir.path();
    options.questions_path = std::string(PELLUMO_TEST_DATA) + "/questions.json";
    options.log_level = LogLevel::OFF;
    // Tests the first character, which is the terminator for "", so `config_path` then keeps its
    // default.
    if (*c.rules) {
      options.config_path = dir.path() + "/rules.json";
      // The temporary stream is destroyed at the end of the statement, which flushes and closes
      // the file before `Start` reads it.
      std::ofstream(options.config_path) << c.rules;
    }
    std::string error;
    auto server = EmbeddedServer::Start(options, &error);
    ASSERT_TRUE(server) << error;
    EXPECT_EQ(server->server().config().day_offset_minutes, c.offset) << c.rules;
  }
}

TEST(EmbeddedServer, AClientOnAVirtualClockIsNotHeldToRealTime) {
  struct Case {
    bool virtual_clock;
    int window;
    int min_answer_ms;
  };
  const GameConfig defaults;
  // The first row expects the values of a default `GameConfig`, so it follows any change to them;
  // the second expects both limits to be 0.
  for (const Case& c : {Case{false, defaults.server.request_window_seconds, defaults.quiz.min_answer_ms}, Case{true, 0, 0}}) {
    TempDir dir;
    EmbeddedServer::Options options;
    options.data_dir = dir.path();
    options.log_level = LogLevel::OFF;
    options.virtual_client_clock = c.virtual_clock;
    std::string error;
    auto server = EmbeddedServer::Start(options, &error);
    ASSERT_TRUE(server) << error;
    EXPECT_EQ(server->server().config().server.request_window_seconds, c.window);
    EXPECT_EQ(server->server().config().quiz.min_answer_ms, c.min_answer_ms);
    EXPECT_EQ(server->server().config().server.rate_limit_per_second, defaults.server.rate_limit_per_second)
        << "the other rules stay";
  }
}

TEST(EmbeddedServer, ReportsWhyItCannotStart) {
  TempDir dir;
  EmbeddedServer::Options options;
  options.data_dir = dir.path();
  // The directory is new and nothing writes this file, so a configured path that does not exist
  // must make `Start` fail and name the file in its error.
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
  // The data directory is new and no user has registered, so this token belongs to nobody. The
  // connection still opens, and the refusal arrives afterwards as an event.
  BattleClient client(port, std::string(48, 'f'));
  ASSERT_TRUE(client.Next("open"));
  const auto refused = client.Next("businessError");
  ASSERT_TRUE(refused) << "the battle server answered on the embedded server's port";
  EXPECT_EQ((*refused)["code"], 9001);
}

}  // namespace
}  // namespace pellumo::server::test
