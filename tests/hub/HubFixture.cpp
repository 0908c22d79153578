/*
 * Gives each hub test its own directories, game server and headless client, and clears the
 * process-wide state between tests. StartServer must come before the client's first request,
 * because the host answers with keys read from that server's key file; Launch starts one itself if
 * there is none. Launch then builds the engine and scene, connects host and server, and runs
 * frames until the start-up requests have ended. Singletons, the wall clock and the static options
 * outlive a fixture object, so TearDown resets them by hand.
 */
#include "HubFixture.h"

#include "tests/support/TestEngine.h"
#include "tests/support/TestServer.h"

#include <unistd.h>

#include <fstream>

#include "core/boot/CoreRegistration.h"
#include "core/boot/Main.h"
#include "core/panels/ModuleManager.h"
#include "core/state/PlatformServices.h"
#include "core/boot/SingletonInstance.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/services/WallClock.h"
#include "engine/template/Templates.h"
#include "host/HostRegistration.h"
#include "hub/HubRegistration.h"
#include "hub/rewards/RewardsRegistration.h"
#include "modes/ModesRegistration.h"

namespace hubtest {

namespace {
std::string Text(const pellumo::HostValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<int>(&v)) return std::to_string(*i);
  // A bool is its own alternative in the variant, so it is written as true or false, not as 1 or
  // 0.
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  return "";
}
}  // namespace

pellumo::HostValue TestHost::Call(std::string_view method, const std::vector<pellumo::HostValue>& args) {
  // A missing argument or one that is not a string throws here, which makes a malformed call fail
  // loudly.
  if (method == "encryption") return cipher_.Encrypt(std::get<std::string>(args.at(0)));
  if (method == "getTKString") return signer_.Sign(pellumo::PlatformServices::Get().DeviceId());
  if (method == "isDebug") return false;
  if (method == "getReferrers") return std::string();
  // A report with another number of arguments falls through and is still recorded, as text in
  // otherCalls.
  if (method == "reportEvent" && args.size() == 3) {
    reports.push_back({Text(args[0]), Text(args[1]), Text(args[2])});
    return {};
  }
  std::string call(method);
  call += "(";
  for (size_t i = 0; i < args.size(); ++i) call += (i ? ", " : "") + Text(args[i]);
  otherCalls.push_back(call + ")");
  return {};
}

void HubFixture::SetUp() {
  static int serial = 0;
  // The process id separates test processes running side by side, the serial the tests within one
  // process. With both, a leftover directory can only stem from an earlier process with the same
  // id, and it is removed next.
  root_ = std::filesystem::temp_directory_path() /
          ("pellumo-hub-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
  std::filesystem::remove_all(root_);
  serverDir_ = root_ / "server";
  clientDir_ = root_ / "client";
  std::filesystem::create_directories(serverDir_);
  std::filesystem::create_directories(clientDir_);
}

void HubFixture::TearDown() {
  // The driver was built on a reference to the engine, so it goes first.
  driver_.reset();
  engine_.reset();
  pellumo::ResetSingletons();
  server_.reset();
  engine::WallClock::Default().Reset();
  pellumo::HttpManager::settings() = {};
  pellumo::HttpManager::SetEmbeddedServerUrl("");
  pellumo::PlatformServices::options() = {};
  std::error_code ec;
  // The error_code overload does not throw on a file system error, so a failed clean-up does not
  // fail the test.
  std::filesystem::remove_all(root_, ec);
}

void HubFixture::StartServer(const Json& overrides) {
  // The old server must be gone before the new one opens the same data directory.
  server_.reset();
  std::string error;
  server_ = testsupport::StartTestServer(serverDir_, root_ / "rules.json", overrides, &error);
  ASSERT_TRUE(server_) << error;
  auto keys = pellumo::wire::ReadKeyFile(server_->key_file());
  ASSERT_TRUE(keys.ok) << keys.error;
  host_ = std::make_shared<TestHost>(keys.keys);
}

bool HubFixture::Launch() {
  if (!server_) StartServer();
  pellumo::ResetSingletons();
  pellumo::Main::hooks() = {};
  // An empty hook keeps a first screen from opening, so tests show the panels they need
  // themselves.
  pellumo::Main::hooks().showFirstScreen = [] {};
  pellumo::PlatformServices::options() = {};
  pellumo::PlatformServices::options().dataDir = clientDir_;
  auto made = testsupport::MakeHeadlessEngine(PELLUMO_TEST_DATA);
  // EXPECT with an explicit return is used because ASSERT needs a function returning void.
  EXPECT_TRUE(made) << made.error().message;
  if (!made) return false;
  engine_ = std::move(made).value();
  // The scene template refers to components by type name, so they are registered before it is
  // instantiated.
  pellumo::RegisterCoreComponents();
  pellumo::RegisterHostComponents();
  pellumo::RegisterRewardsComponents();
  pellumo::RegisterModesComponents();
  pellumo::RegisterHubComponents();
  auto scene = engine_->templates().Instantiate("Scene/Main", engine_->scene().root());
  EXPECT_TRUE(scene) << scene.error().message;
  if (!scene) return false;
  pellumo::NativeCallUtil::Instance().SetHost(host_);
  pellumo::HttpManager::SetEmbeddedServerUrl(server_->url());
  driver_ = std::make_unique<engine::TestDriver>(*engine_);
  driver_->AddBusy([] { return pellumo::HttpManager::Instance().InFlight() > 0; });
  driver_->RunFrames(1);  // Main's first frame: the managers set up
  http().RequestCommonConfig();
  // Both conditions count: the sign-in data may arrive while other requests are still in flight.
  const bool done = driver_->RunUntil([this] { return http().SignConfigData() != nullptr && http().InFlight() == 0; });
  EXPECT_TRUE(done) << "the start-up chain did not end";
  EXPECT_NE(http().ConfigData(), nullptr);
  return done && http().ConfigData();
}

bool HubFixture::Settle(double cap) {
  // False means that the cap ran out with a request still open; the two extra frames run either
  // way.
  const bool idle = driver_->RunUntil([] { return pellumo::HttpManager::Instance().InFlight() == 0; }, cap);
  driver_->RunFrames(2);
  return idle;
}

engine::Node* HubFixture::BootOnUi(const Json& tree) {
  auto built = engine_->templates().BuildFromJson(tree, "test screen");
  EXPECT_TRUE(built) << built.error().message;
  if (!built) return nullptr;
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
  // Each listener is keyed by this recorder and the event type, so the destructor can name the
  // same listener with an empty callback. The dispatcher must outlive the recorder.
  for (auto type : types_)
    dispatcher_.AddEventListener(
        type, pellumo::EventListener::Keyed(this, [this](const pellumo::BaseEvent& e) { seen.push_back(e.Type()); },
                                            static_cast<int>(type)));
}

EventRecorder::~EventRecorder() {
  for (auto type : types_)
    dispatcher_.RemoveEventListener(
        type, pellumo::EventListener::Keyed(this, [](const pellumo::BaseEvent&) {}, static_cast<int>(type)));
}

}  // namespace hubtest
