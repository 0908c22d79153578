// A game server on a loopback port with a temporary data directory, the small question fixture,
// a clock the test moves, and players that speak the real protocol (enciphered bodies, token,
// tk header).
#pragma once

#include "protocol/wire/BodyCipher.h"
#include "protocol/wire/CmdEnum.h"
#include "protocol/wire/WireRecord.h"
#include "server/GameServer.h"
#include "server/http/LoopbackClient.h"
#include "server/store/Store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace pellumo::server::test {

using wire::CmdEnum;
using wire::Json;

// A clean temporary directory removed at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Keys of every test server (tests pass them in; no key file is involved).
wire::KeySet TestKeys();

// The rules the tests use: defaults, without the request and registration rate limits and the
// quiz's minimum answer time unless a test sets them.
GameConfig TestConfig();

// The storage a test's server runs on. A suite that touches storage runs once per backend: its
// fixture derives from BackendTest, its tests are TEST_P, and INSTANTIATE_BACKENDS(Suite) runs
// them as Backends/Suite.Test/Sqlite and /Postgres. The ServerFixtures and TestDatabases of such
// a test use the test's backend.
enum class Backend { Sqlite, Postgres };
void PrintTo(Backend backend, std::ostream* out);
std::string BackendName(const ::testing::TestParamInfo<Backend>& info);

class BackendTest : public ::testing::TestWithParam<Backend> {
 protected:
  // Skips the PostgreSQL run, saying why, where no PostgreSQL server can run.
  void SetUp() override;
};

#define INSTANTIATE_BACKENDS(Suite)                                                                  \
  INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                          \
                           ::testing::Values(::pellumo::server::test::Backend::Sqlite,               \
                                             ::pellumo::server::test::Backend::Postgres),            \
                           ::pellumo::server::test::BackendName)

// The database of the running test's backend, for a server the test starts: none on SQLite (the
// data directory's pellumo.db), on PostgreSQL a database of the test's own, dropped at the end.
class TestDatabase {
 public:
  TestDatabase();
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  Backend backend() const { return url_.empty() ? Backend::Sqlite : Backend::Postgres; }
  // The server's --database (server.database): "" on SQLite.
  const std::string& url() const { return url_; }
  // A store of its own on the database of the server whose data directory is `data_dir`.
  std::unique_ptr<Store> Open(const std::string& data_dir, int connections = 1) const;

 private:
  std::string name_;
  std::string url_;
};

// What a player needs of a server: the port it is reached on, the clock its bodies carry, and
// the test keys.
class ServerEndpoint {
 public:
  ServerEndpoint();
  virtual ~ServerEndpoint() = default;
  virtual unsigned short port() const = 0;
  virtual std::int64_t now() const = 0;
  const wire::BodyCipher& cipher() const { return cipher_; }
  const wire::TkSigner& signer() const { return signer_; }

 private:
  wire::BodyCipher cipher_;
  wire::TkSigner signer_;
};

class ServerFixture : public ServerEndpoint {
 public:
  // With `log`, the server writes its log lines (info and above) there. `levels` is the teaser
  // level table's folder ("": the one the client ships).
  explicit ServerFixture(GameConfig config = TestConfig(), std::FILE* log = nullptr, std::string levels = "");
  ~ServerFixture();

  // Stops the server and starts it again on the same data directory and port.
  void Restart();

  GameServer& server() { return *server_; }
  Backend backend() const { return database_.backend(); }
  // A store of its own on the server's database, as another process (the operator's) sees it.
  std::unique_ptr<Store> OpenStore(int connections = 1) const;
  const std::string& data_dir() const { return dir_.path(); }
  unsigned short port() const override { return server_->port(); }
  std::int64_t now() const override { return now_; }
  void Advance(std::int64_t seconds) { now_ += seconds; }

 private:
  TempDir dir_;
  std::atomic<std::int64_t> now_{1'750'000'000};  // a fixed start: 2025-06-15 15:06:40 UTC
  GameConfig config_;
  std::FILE* log_;
  std::string levels_;
  TestDatabase database_;
  std::unique_ptr<GameServer> server_;

  void Launch(unsigned short port);
};

// An answer: HTTP status and the parsed envelope.
struct Answer {
  int status = 0;
  Json json;  // the envelope, or null when the body was not JSON
  int code() const { return json.is_object() ? json.value("code", -999) : -999; }
  const Json& data() const { return json.at("data"); }
};

class Player {
 public:
  // Registers `device_id` (a fresh one when empty) and remembers token and user id.
  explicit Player(ServerEndpoint& fixture, std::string device_id = "");
  // The same player (token, device, user id) on a connection of its own (to `fixture`, which may
  // be another process of the same database).
  Player(ServerEndpoint& fixture, const Player& same);

  int user_id() const { return userId_; }
  const std::string& token() const { return token_; }
  const std::string& device_id() const { return deviceId_; }

  // Sends `fields` (the command's own fields; the SendForm fields are added first) and reads the answer.
  Answer Call(CmdEnum cmd, const Json& fields = Json::object());
  // Sends a raw body with the player's headers (for bodies that are broken on purpose).
  Answer CallRaw(CmdEnum cmd, const std::string& body, const LoopbackClient::Headers& headers);
  LoopbackClient::Headers Headers() const;

  // The SendForm fields followed by `fields`, in that order.
  Json Form(const Json& fields) const;

  void set_token(std::string token) { token_ = std::move(token); }
  void set_user_id(int id) { userId_ = id; }

 private:
  ServerEndpoint& fixture_;
  LoopbackClient client_;
  std::string deviceId_;
  std::string token_;
  int userId_ = 0;
};

// Sends `fields` to `cmd` from `copies` new connections of `player` (to `server`), all released at
// the same moment; returns each copy's answer code.
std::vector<int> CallAtOnce(ServerEndpoint& server, const Player& player, CmdEnum cmd, const Json& fields, int copies);
// How many of `codes` are `code`.
int Count(const std::vector<int>& codes, int code);

// The offer-wall provider's postback to the server on `port`, crediting `amount` to `user` as task
// `id`; signed with the test keys unless `sig` is given.
LoopbackClient::Response SendPostback(unsigned short port, int user, const std::string& id, int amount,
                                      int platform = 1, const std::string& sig = "");

// A bare TCP connection to a loopback server, for what LoopbackClient will not do: connect from
// another 127.x address, send half a request, see whether the server hung up.
class RawConnection {
 public:
  RawConnection(unsigned short port, const std::string& source = "127.0.0.1");
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  void Send(const std::string& bytes);
  // One answer: what arrives until it is complete, the server closes the connection, or
  // `seconds` pass without data.
  std::string Read(double seconds);
  // True when the server closes the connection within `seconds` (data before the close is skipped).
  bool ClosedWithin(double seconds);

 private:
  int fd_ = -1;
};

// The keys of a JSON object, in order.
std::vector<std::string> Keys(const Json& object);

// A fresh device id.
std::string NewDeviceId();

}  // namespace pellumo::server::test
