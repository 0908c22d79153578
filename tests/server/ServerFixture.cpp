#include "ServerFixture.h"

#include <filesystem>
#include <random>

namespace pellumo::server::test {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device random;
  path_ = (std::filesystem::temp_directory_path() /
           ("pellumo_server_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
            std::to_string(random())))
              .string();
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

wire::KeySet TestKeys() {
  wire::KeySet keys;
  keys.body_key = *wire::ParseHexKey("1111111111111111111111111111111111111111111111111111111111111111");
  keys.tk_key = *wire::ParseHexKey("2222222222222222222222222222222222222222222222222222222222222222");
  keys.offerwall_secret = *wire::ParseHexKey("3333333333333333333333333333333333333333333333333333333333333333");
  return keys;
}

GameConfig TestConfig() {
  GameConfig config;
  config.server.rate_limit_per_second = 0;
  config.server.threads = 4;
  return config;
}

ServerFixture::ServerFixture(GameConfig config)
    : cipher_(TestKeys().body_key), signer_(TestKeys().tk_key), config_(std::move(config)) {
  Launch(0);
}

void ServerFixture::Launch(unsigned short port) {
  ServerOptions options;
  options.data_dir = dir_.path();
  options.port = port;
  options.config = config_;
  options.keys = TestKeys();
  options.questions_path = std::string(PELLUMO_TEST_DATA) + "/questions.json";
  options.clock = [this] { return now_.load(); };
  options.log_level = LogLevel::OFF;
  std::string error;
  server_ = GameServer::Create(std::move(options), error);
  if (!server_ || !server_->Start(error)) {
    ADD_FAILURE() << "server did not start: " << error;
    std::abort();
  }
}

void ServerFixture::Restart() {
  const unsigned short port = server_->port();
  server_->Stop();
  server_.reset();
  Launch(port);
}

ServerFixture::~ServerFixture() { server_->Stop(); }

std::string NewDeviceId() {
  static std::atomic<int> counter{0};
  return "device-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

Player::Player(ServerFixture& fixture, std::string device_id)
    : fixture_(fixture), client_("127.0.0.1", fixture.port()),
      deviceId_(device_id.empty() ? NewDeviceId() : std::move(device_id)) {
  const Answer answer = Call(CmdEnum::REGISTER, {{"device_id", deviceId_}, {"platform", 1}});
  EXPECT_EQ(answer.code(), 0) << answer.json.dump();
  if (answer.code() == 0) {
    token_ = answer.data().at("token").get<std::string>();
    userId_ = answer.data().at("user_id").get<int>();
  }
}

Player::Player(ServerFixture& fixture, const Player& same)
    : fixture_(fixture), client_("127.0.0.1", fixture.port()), deviceId_(same.deviceId_), token_(same.token_),
      userId_(same.userId_) {}

Json Player::Form(const Json& fields) const {
  Json form = Json::object();
  form["version_code"] = 6;
  form["user_id"] = userId_;
  form["time"] = fixture_.now();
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
  if (answer.json.is_discarded()) answer.json = nullptr;
  return answer;
}

Answer Player::Call(CmdEnum cmd, const Json& fields) {
  return CallRaw(cmd, fixture_.cipher().Encrypt(Form(fields).dump()), Headers());
}

std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  if (object.is_object())
    for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

}  // namespace pellumo::server::test
