// The data directory and the database are the owner's alone, and /healthz tells a load balancer
// when the storage can no longer take writes.
#include "ServerFixture.h"

#include "server/ops/StorageProbe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <thread>

namespace pellumo::server::test {
namespace {

unsigned Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

std::unique_ptr<GameServer> StartIn(const std::string& dir) {
  ServerOptions options;
  options.data_dir = dir;
  options.config = TestConfig();
  options.keys = TestKeys();
  options.questions_path = std::string(PELLUMO_TEST_DATA) + "/questions.json";
  options.log_level = LogLevel::OFF;
  std::string error;
  auto server = GameServer::Create(std::move(options), error);
  if (!server || !server->Start(error)) ADD_FAILURE() << error;
  return server;
}

TEST(FileModes, TheDataDirectoryAndTheDatabaseFilesAreOwnerOnly) {
  TempDir root;
  const std::string data = root.path() + "/fresh/data";
  {
    auto server = StartIn(data);
    ASSERT_TRUE(server);
    // A write, so that the -wal and -shm files exist.
    LoopbackClient client("127.0.0.1", server->port());
    const Json form = {{"version_code", 6}, {"user_id", 0}, {"time", std::time(nullptr)}, {"device_id", "modes"}, {"platform", 1}};
    const auto response = client.Send("POST", "/user/register", {{"tk", wire::TkSigner(TestKeys().tk_key).Sign("modes")}},
                                      wire::BodyCipher(TestKeys().body_key).Encrypt(form.dump()));
    EXPECT_EQ(Json::parse(response.body, nullptr, false).value("code", -1), 0) << response.body;
    EXPECT_EQ(Mode(data), 0700u);
    for (const char* file : {"/pellumo.db", "/pellumo.db-wal", "/pellumo.db-shm"})
      EXPECT_EQ(Mode(data + file), 0600u) << file;
    server->Stop();
  }
  // A database left readable by an older server is narrowed when the server opens it.
  ASSERT_EQ(::chmod((data + "/pellumo.db").c_str(), 0644), 0);
  auto again = StartIn(data);
  ASSERT_TRUE(again);
  EXPECT_EQ(Mode(data + "/pellumo.db"), 0600u);
  again->Stop();
}

TEST(Health, AStorageThatCannotBeWrittenAnswers503) {
  ServerFixture fixture;
  LoopbackClient client("127.0.0.1", fixture.port());
  auto health = [&] { return client.Send("GET", "/healthz", {}, ""); };
  EXPECT_EQ(health().status, 200);
  // The probe file becomes the full device: every write to it fails as on a full disk.
  const std::string file = fixture.data_dir() + "/" + StorageProbe::kFileName;
  std::filesystem::remove(file);
  ASSERT_EQ(::symlink("/dev/full", file.c_str()), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the last outcome is kept for a second
  const auto full = health();
  EXPECT_EQ(full.status, 503);
  EXPECT_NE(full.body.find("No space left"), std::string::npos) << full.body;
  std::filesystem::remove(file);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(health().status, 200) << "writable again";
}

TEST(StorageProbe, ReportsWhatFailed) {
  TempDir dir;
  EXPECT_EQ(StorageProbe(dir.path()).Check(), "");
  EXPECT_NE(StorageProbe(dir.path() + "/missing").Check().find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace pellumo::server::test
