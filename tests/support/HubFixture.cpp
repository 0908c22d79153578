/*
 * Boots the whole game client headless against a test server, each with its own data directory,
 * and offers helpers to run frames, mount a test screen and take screenshots. Launch() sets
 * engine_ and driver_, which those helpers use, so it has to succeed first. EventRecorder notes
 * the types of dispatched events for as long as it lives.
 */
#include "tests/support/HubFixture.h"

#include "tests/support/TestServer.h"

#include "core/boot/Main.h"
#include "core/panels/ModuleManager.h"
#include "engine/template/Templates.h"

namespace hubtest {

void HubFixture::SetUp() {
  std::filesystem::create_directories(serverDir_);
  std::filesystem::create_directories(clientDir_);
}

void HubFixture::TearDown() {
  // The client goes first, so it is not left running against a server that has gone.
  client_.Quit();
  server_.reset();
}

void HubFixture::StartServer(const Json& overrides) {
  // The old server must be gone before another one opens the same directory.
  server_.reset();
  std::string error;
  server_ = testsupport::StartTestServer(serverDir_, root_ / "rules.json", overrides, &error);
  ASSERT_TRUE(server_) << error;
  auto keys = pellumo::wire::ReadKeyFile(server_->key_file());
  ASSERT_TRUE(keys.ok) << keys.error;
  // The host is built from this server's key file, so it is replaced with every server start.
  host_ = std::make_shared<testsupport::RecordingHost>(keys.keys);
}

bool HubFixture::Launch() {
  if (!server_) StartServer();
  pellumo::GameApp::Options o;
  o.headless = true;
  o.dataDir = clientDir_;
  o.serverUrl = server_->url();
  o.host = host_;
  o.extraResourceRoots = {PELLUMO_TEST_DATA};
  o.showFirstScreen = false;
  auto launched = client_.Launch(o);
  EXPECT_TRUE(launched) << launched.error().message;
  if (!launched) return false;
  engine_ = &client_.engine();
  driver_ = &client_.driver();
  http().RequestCommonConfig();
  // An idle moment alone would not show that the chain got as far as the sign-in configuration.
  const bool done = driver_->RunUntil([this] { return http().SignConfigData() != nullptr && http().InFlight() == 0; });
  EXPECT_TRUE(done) << "the start-up chain did not end";
  EXPECT_NE(http().ConfigData(), nullptr);
  return done && http().ConfigData();
}

bool HubFixture::Settle(double cap) {
  const bool idle = driver_->RunUntil([] { return pellumo::HttpManager::Instance().InFlight() == 0; }, cap);
  // These frames run even when the cap was reached; the result still reports the timeout.
  driver_->RunFrames(2);
  return idle;
}

engine::Node* HubFixture::BootOnUi(const Json& tree) {
  auto built = engine_->templates().BuildFromJson(tree, "test screen");
  EXPECT_TRUE(built) << built.error().message;
  if (!built) return nullptr;
  // The UI layer takes over the node, so the returned pointer is only borrowed.
  engine::Node* node = pellumo::Main::Instance()->UILayer()->AddChild(std::move(built).value());
  driver_->RunFrames(1);
  return node;
}

bool HubFixture::PanelVisible(pellumo::ModuleType type) const {
  return pellumo::ModuleManager::Instance().ModuleIsShow(type);
}

std::filesystem::path HubFixture::Screenshot(const std::string& name) {
  const std::filesystem::path file = std::filesystem::path(PELLUMO_BINARY_DIR) / (name + ".png");
  auto saved = driver_->SaveScreenshot(file);
  EXPECT_TRUE(saved) << saved.error().message;
  return file;
}

EventRecorder::EventRecorder(pellumo::EventDispatcher& dispatcher, std::vector<pellumo::EventType> types)
    : dispatcher_(dispatcher), types_(std::move(types)) {
  for (auto type : types_)
    dispatcher_.AddEventListener(
        type, pellumo::EventListener::Keyed(this, [this](const pellumo::BaseEvent& e) { seen.push_back(e.Type()); },
                                            static_cast<int>(type)));
}

// Removal goes by the key, the same `this` and type as at registration, so an empty callback will
// do. Without it the dispatcher would keep a callback into a destroyed recorder.
EventRecorder::~EventRecorder() {
  for (auto type : types_)
    dispatcher_.RemoveEventListener(
        type, pellumo::EventListener::Keyed(this, [](const pellumo::BaseEvent&) {}, static_cast<int>(type)));
}

}  // namespace hubtest
