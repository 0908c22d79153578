/*
 * Starts a GameServer inside the test process and talks to it over loopback sockets, so a test
 * goes through the same HTTP, cipher and storage path as a client. ServerFixture collects the
 * temporary directory, the database, the keys and a clock the test moves into the options it
 * launches from. A Player registers while it is constructed, and later calls go from form to
 * enciphered body to parsed answer. Both ends take their keys from TestKeys, so bodies and
 * signatures match. The running test's parameter picks the database, and raw sockets cover what
 * the HTTP client cannot do.
 */
#include "ServerFixture.h"

#include "server/api/Services.h"
#include "server/store/PgStore.h"
#include "server/store/SqliteStore.h"
#include "tests/support/PgInstance.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <latch>
#include <thread>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace pellumo::server::test {

TempDir::TempDir() {
  // The counter separates directories within one process, the process id separates test processes
  // running side by side, and the random number avoids a leftover directory of an earlier process
  // with the same id.
  static std::atomic<int> counter{0};
  std::random_device random;
  path_ = (std::filesystem::temp_directory_path() /
           ("pellumo_server_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
            std::to_string(random())))
              .string();
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload reports failure without throwing; an exception leaving a destructor
  // would end the whole test run.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

wire::KeySet TestKeys() {
  wire::KeySet keys;
  // The parse results are dereferenced unchecked, so these literals must stay valid hex keys.
  keys.body_key = *wire::ParseHexKey("1111111111111111111111111111111111111111111111111111111111111111");
  keys.tk_key = *wire::ParseHexKey("2222222222222222222222222222222222222222222222222222222222222222");
  keys.offerwall_secret = *wire::ParseHexKey("3333333333333333333333333333333333333333333333333333333333333333");
  return keys;
}

GameConfig TestConfig() {
  GameConfig config;
  config.server.rate_limit_per_second = 0;
  config.server.register_per_minute = 0;
  config.server.threads = 4;
  config.quiz.min_answer_ms = 0;  // the test's clock moves only when the test moves it
  return config;
}

// GoogleTest finds this by argument lookup and uses its text as the test's value_param.
// TestWantsPostgres compares that text with "Postgres", so another spelling here would run the
// PostgreSQL tests on SQLite without any failure.
void PrintTo(Backend backend, std::ostream* out) { *out << (backend == Backend::Postgres ? "Postgres" : "Sqlite"); }

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Postgres ? "Postgres" : "Sqlite";
}

// Runs after the suite's members are constructed. A ServerFixture member has by then already
// started, on SQLite if no PostgreSQL server was found, and the skip keeps the test body from
// running on the wrong backend.
void BackendTest::SetUp() {
  if (GetParam() != Backend::Postgres) return;
  std::string why;
  if (!testsupport::PgInstance::Shared(&why)) GTEST_SKIP() << "no PostgreSQL server for this test: " << why;
}

namespace {

// True when the running test is the PostgreSQL run of a BackendTest suite and a server is there
// (without one, BackendTest skips the test before its body).
bool TestWantsPostgres() {
  // There is no test info outside a running test, and no value_param in a plain TEST; both cases
  // mean SQLite.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info || !info->value_param() || std::string(info->value_param()) != "Postgres") return false;
  return testsupport::PgInstance::Shared(nullptr) != nullptr;
}

}  // namespace

TestDatabase::TestDatabase() {
  if (!TestWantsPostgres()) return;
  testsupport::PgInstance* pg = testsupport::PgInstance::Shared(nullptr);
  // On SQLite both strings stay empty. The empty url_ is what backend(), Open and the server's
  // database option go by, and the empty name_ tells the destructor that there is nothing to drop.
  name_ = pg->CreateDatabase();
  url_ = pg->Url(name_);
}

TestDatabase::~TestDatabase() {
  if (!name_.empty()) testsupport::PgInstance::Shared(nullptr)->DropDatabase(name_);
}

// `data_dir` matters for SQLite alone, where the store opens the pellumo.db inside it; on
// PostgreSQL the URL already names the database.
std::unique_ptr<Store> TestDatabase::Open(const std::string& data_dir, int connections) const {
  if (!url_.empty()) {
    PgStore::Options options;
    options.url = url_;
    options.connections = connections;
    return std::make_unique<PgStore>(options);
  }
  SqliteStore::Options options;
  options.path = data_dir + "/pellumo.db";
  options.connections = connections;
  return std::make_unique<SqliteStore>(options);
}

ServerEndpoint::ServerEndpoint() : cipher_(TestKeys().body_key), signer_(TestKeys().tk_key) {}

ServerFixture::ServerFixture(GameConfig config, std::FILE* log, std::string levels)
    : config_(std::move(config)), log_(log),
      levels_(std::move(levels)) {
  // Port 0 lets the system choose a free port, so several fixtures can run side by side; the real
  // port is read back from server_.
  Launch(0);
}

std::unique_ptr<Store> ServerFixture::OpenStore(int connections) const { return database_.Open(dir_.path(), connections); }

void ServerFixture::Launch(unsigned short port) {
  ServerOptions options;
  options.levels_path = levels_;
  options.data_dir = dir_.path();
  options.database = database_.url();
  options.port = port;
  // Copied, not moved: Restart launches again from the same config_.
  options.config = config_;
  options.keys = TestKeys();
  options.questions_path = std::string(PELLUMO_TEST_DATA) + "/questions.json";
  // The server calls this from its own threads while the test may call Advance, hence the atomic
  // now_. The lambda holds `this`, so the fixture must outlive the server.
  options.clock = [this] { return now_.load(); };
  options.log_level = log_ ? LogLevel::INFO : LogLevel::OFF;
  if (log_) options.log_file = log_;
  std::string error;
  server_ = GameServer::Create(std::move(options), error);
  if (!server_ || !server_->Start(error)) {
    ADD_FAILURE() << "server did not start: " << error;
    // ADD_FAILURE records the failure and carries on, but the fixture's methods dereference
    // server_ unchecked, so the run ends here.
    std::abort();
  }
}

// The port is read while the server still exists, and the old server is destroyed before the new
// one opens the same database and port. Keeping the port lets existing players reach the new
// server, and now_ keeps the time the test has moved it to.
void ServerFixture::Restart() {
  const unsigned short port = server_->port();
  server_->Stop();
  server_.reset();
  Launch(port);
}

// Stops the server while the clock it calls is still alive. Members then go in reverse order of
// declaration: the server first, then its database, then the directory.
ServerFixture::~ServerFixture() { server_->Stop(); }

std::string NewDeviceId() {
  static std::atomic<int> counter{0};
  return "device-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Call already works here: the first request carries an empty token and user id 0. A refused
// registration is recorded as a failure without stopping the test, and leaves both values as they
// were.
Player::Player(ServerEndpoint& fixture, std::string device_id)
    : fixture_(fixture), client_("127.0.0.1", fixture.port()),
      deviceId_(device_id.empty() ? NewDeviceId() : std::move(device_id)) {
  const Answer answer = Call(CmdEnum::REGISTER, {{"device_id", deviceId_}, {"platform", 1}});
  EXPECT_EQ(answer.code(), 0) << answer.json.dump();
  if (answer.code() == 0) {
    token_ = answer.data().at("token").get<std::string>();
    userId_ = answer.data().at("user_id").get<int>();
  }
}

Player::Player(ServerEndpoint& fixture, const Player& same)
    : fixture_(fixture), client_("127.0.0.1", fixture.port()), deviceId_(same.deviceId_), token_(same.token_),
      userId_(same.userId_) {}

Json Player::Form(const Json& fields) const {
  Json form = Json::object();
  form["version_code"] = 6;
  form["user_id"] = userId_;
  form["time"] = fixture_.now();
  // A field named like a form field replaces its value, so passing {"time", 5} sends 5 in place of
  // the endpoint's clock.
  for (const auto& item : fields.items()) form[item.key()] = item.value();
  return form;
}

LoopbackClient::Headers Player::Headers() const {
  return {{"Authorization", token_}, {"tk", fixture_.signer().Sign(deviceId_)}, {"cid", "pellumo"}, {"platform", "1"}};
}

Answer Player::CallRaw(CmdEnum cmd, const std::string& body, const LoopbackClient::Headers& headers) {
  const auto response = client_.Send("POST", std::string(wire::DisplayText(cmd)), headers, body);
  Answer answer;
  answer.status = response.status;
  answer.json = Json::parse(response.body, nullptr, false);
  // With exceptions off, a body that is not JSON parses to a discarded value. Null in its place
  // makes code() return -999, while data() throws.
  if (answer.json.is_discarded()) answer.json = nullptr;
  return answer;
}

Answer Player::Call(CmdEnum cmd, const Json& fields) {
  return CallRaw(cmd, fixture_.cipher().Encrypt(Form(fields).dump()), Headers());
}

// Binding before connecting sets the address the server sees as the peer. The local port stays 0,
// so the system picks one. If any step fails, fd_ ends as -1, which the other methods check for.
RawConnection::RawConnection(unsigned short port, const std::string& source) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

void RawConnection::Send(const std::string& bytes) {
  // MSG_NOSIGNAL turns a write to a connection the server has closed into an error; otherwise
  // SIGPIPE would kill the test process.
  if (fd_ >= 0) ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

namespace {

// Whether `data` holds a whole answer: its headers and Content-Length bytes of body.
bool CompleteAnswer(const std::string& data) {
  // With the blank line found at offset 40 and a Content-Length of 12, the answer is complete at
  // 40 + 4 + 12 = 56 bytes. Header names are compared in lower case because HTTP ignores their
  // case, and 15 is the length of "content-length:". Without that header the answer counts as
  // complete once its headers have arrived.
  const auto end = data.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  std::string head = data.substr(0, end);
  for (char& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const auto at = head.find("content-length:");
  const std::size_t length = at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 15, nullptr, 10);
  return data.size() >= end + 4 + length;
}

}  // namespace

std::string RawConnection::Read(double seconds) {
  std::string data;
  char buffer[16384];
  pollfd p{fd_, POLLIN, 0};
  // The wait starts anew after each piece of data, so a slow answer may take longer than `seconds`
  // in total. Whatever arrived before a timeout or a close is returned, even if incomplete.
  while (fd_ >= 0 && !CompleteAnswer(data) && ::poll(&p, 1, static_cast<int>(seconds * 1000)) > 0) {
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return data;
}

bool RawConnection::ClosedWithin(double seconds) {
  // One deadline for the whole call: unlike in Read, arriving data does not extend it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  char buffer[4096];
  while (fd_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    // An orderly close (0) and a reset (-1) both count as closed.
    if (n <= 0) return true;
  }
  // Reached when the connection never opened, so a test should check connected() first to tell the
  // two apart.
  return true;
}

std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  if (object.is_object())
    for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

std::vector<int> CallAtOnce(ServerEndpoint& server, const Player& player, CmdEnum cmd, const Json& fields, int copies) {
  std::vector<std::unique_ptr<Player>> players;
  // The connections' players are built before any thread starts, so that setup does not spread out
  // the requests.
  for (int i = 0; i < copies; ++i) players.push_back(std::make_unique<Player>(server, player));
  std::vector<int> codes(static_cast<std::size_t>(copies), -1);
  std::latch go(copies);
  std::vector<std::thread> threads;
  for (int i = 0; i < copies; ++i)
    threads.emplace_back([&, i] {
      // Blocks until the last thread arrives, then releases them all together.
      go.arrive_and_wait();
      // The vector already has its full size and each thread writes its own element, so no lock is
      // needed.
      codes[static_cast<std::size_t>(i)] = players[static_cast<std::size_t>(i)]->Call(cmd, fields).code();
    });
  // The threads refer to locals of this function and must end before it returns.
  for (auto& thread : threads) thread.join();
  return codes;
}

int Count(const std::vector<int>& codes, int code) { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }

LoopbackClient::Response SendPostback(unsigned short port, int user, const std::string& id, int amount, int platform,
                                      const std::string& sig) {
  // User 7, id "tx1", amount 50 and platform 1 give "7:tx1:50:1". The query below must carry the
  // same four values, or the signature will not match. `id` goes into the URL as it stands, so it
  // must need no escaping.
  const std::string message = std::to_string(user) + ":" + id + ":" + std::to_string(amount) + ":" + std::to_string(platform);
  const std::string signature = sig.empty() ? PostbackSignature(TestKeys().offerwall_secret, message) : sig;
  LoopbackClient client("127.0.0.1", port);
  return client.Send("GET",
                     "/offerwall/postback?user_id=" + std::to_string(user) + "&transaction_id=" + id +
                         "&amount=" + std::to_string(amount) + "&platform_id=" + std::to_string(platform) +
                         "&sig=" + signature,
                     {}, "");
}

}  // namespace pellumo::server::test
