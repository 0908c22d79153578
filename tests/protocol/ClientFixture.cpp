/*
 * Boots a headless game client against a real server through a recording proxy, and lets tests
 * drive it and read back what it sent, showed and dispatched. The proxy must be up before Launch,
 * because the client takes its server URL from it; SetUp does this first start. Launch fills the
 * engine and driver pointers that the frame-running helpers dereference, and Quit clears them, so
 * those helpers work only in between. Request and answer checks read the proxy's record, while
 * event checks read the log that Launch attaches to HttpManager.
 */
#include "ClientFixture.h"

#include "tests/support/TestServer.h"

#include <fstream>

#include "core/panels/AlertPanel.h"
#include "core/boot/GamesManager.h"
#include "core/panels/ModuleManager.h"
#include "engine/base/Log.h"
#include "engine/services/UrlOpener.h"

namespace protocoltest {

namespace pw = pellumo::wire;
using pellumo::ModuleManager;
using pellumo::ModuleType;

void EventLog::Listen(pellumo::EventDispatcher& dispatcher) {
  // Casting the counter reaches every event type only while the enum runs from 0 to
  // kEventTypeCount - 1 without gaps.
  for (int i = 0; i < pellumo::kEventTypeCount; ++i) {
    dispatcher.AddEventListener(static_cast<EventType>(i),
                                pellumo::EventListener::Keyed(
                                    this, [this](const pellumo::BaseEvent& e) { entries.push_back({e.Type(), e.EventObj().Copy()}); }, i));
  }
}

std::vector<EventType> EventLog::Types() const {
  std::vector<EventType> out;
  for (const Entry& e : entries) out.push_back(e.type);
  return out;
}

std::vector<EventType> EventLog::Announcements() const {
  std::vector<EventType> out;
  for (const Entry& e : entries)
    if (e.type != EventType::SERVER_RETURN) out.push_back(e.type);
  return out;
}

std::vector<ServerReturn> EventLog::ServerReturns() const {
  std::vector<ServerReturn> out;
  // Entries are picked by payload type, not by event type: the pointer form of any_cast gives null
  // on a mismatch, so other payloads are skipped without an exception.
  for (const Entry& e : entries)
    if (const auto* r = std::any_cast<ServerReturn>(&e.payload)) out.push_back(*r);
  return out;
}

std::string PathOf(CmdEnum command) { return std::string(pw::DisplayText(command)); }

std::vector<std::string> Paths(std::initializer_list<CmdEnum> commands) {
  std::vector<std::string> out;
  for (CmdEnum c : commands) out.push_back(PathOf(c));
  return out;
}

void ClientFixture::SetUp() {
  std::filesystem::create_directories(serverDir_);
  std::filesystem::create_directories(clientDir_);
  // The sink captures this, so TearDown has to replace it before the fixture is gone. The lock
  // lets lines arrive from another thread while LogLines copies the list.
  engine::Log::SetSink([this](engine::LogLevel, std::string_view line) {
    std::lock_guard lock(logMutex_);
    logLines_.emplace_back(line);
  });
  StartServer();
}

void ClientFixture::TearDown() {
  // Teardown runs from the sender to the receiver: client, proxy, then server. The sink is dropped
  // last, so lines logged during shutdown are still caught.
  Quit();
  proxy_.reset();
  server_.reset();
  engine::Log::SetSink({});
}

void ClientFixture::StartServer(const Json& overrides) {
  // The old proxy goes before the server it forwards to, and both go before a new server opens the
  // same data directory.
  proxy_.reset();
  server_.reset();
  std::string error;
  server_ = testsupport::StartTestServer(serverDir_, root_ / "config.json", overrides, &error);
  ASSERT_TRUE(server_) << error;
  auto read = pw::ReadKeyFile(server_->key_file());
  ASSERT_TRUE(read.ok) << read.error;
  keys_ = read.keys;  // the same on every restart: the key file stays
  if (!host_) host_ = std::make_shared<testsupport::RecordingHost>(keys_);
  // A new proxy has no faults and no recorded exchanges, so faults must be injected after a
  // restart and counts begin again at zero.
  proxy_ = std::make_unique<FaultProxy>(server_->server().port(), keys_.body_key);
}

void ClientFixture::Launch() {
  pellumo::GameApp::Options o;
  o.headless = true;
  o.dataDir = clientDir_;
  o.serverUrl = proxy_->url();
  o.host = host_;
  o.extraResourceRoots = {PELLUMO_TEST_DATA};
  o.layers = pellumo::GameApp::Layers::kCore;
  o.showFirstScreen = false;
  auto booted = client_.Boot(o);
  ASSERT_TRUE(booted) << booted.error().message;
  // Settings, hooks and listeners are put in between Boot and Start, so they are in place before
  // anything that Start sets off.
  HttpManager::settings() = settings_;
  HttpManager::hooks() = hooks_;
  events_.Clear();
  events_.Listen(HttpManager::Instance());
  // Launch does not reset networkErrors_, so the count adds up over the launches of one test.
  pellumo::GamesManager::Instance().AddEventListener(
      EventType::NETWORK_ERROR, pellumo::EventListener::Keyed(this, [this](const pellumo::BaseEvent&) { ++networkErrors_; }));
  pellumo::GamesManager::Instance().IsOpenLog = true;  // the log lines are part of what is checked
  auto started = client_.Start();
  ASSERT_TRUE(started) << started.error().message;
  engine_ = &client_.engine();
  driver_ = &client_.driver();
}

void ClientFixture::Quit() {
  client_.Quit();
  engine_ = nullptr;
  driver_ = nullptr;
}

void ClientFixture::WipeClient() {
  // The client must be down before its directory is removed under it. The server's data is left
  // alone.
  Quit();
  std::filesystem::remove_all(clientDir_);
  std::filesystem::create_directories(clientDir_);
}

bool ClientFixture::Settle(double cap) {
  // The two frames after this run even when the cap was hit; the result tells only whether the
  // sends ended in time.
  bool idle = driver_->RunUntil([] { return HttpManager::Instance().InFlight() == 0; }, cap);
  driver_->RunFrames(2);
  return idle;
}

bool ClientFixture::RunChain() {
  http().RequestCommonConfig();
  // No send in flight could also be a gap between two commands, so the sign-in data must have
  // arrived as well.
  return driver_->RunUntil([this] { return http().SignConfigData() != nullptr && http().InFlight() == 0; });
}

Json ClientFixture::LastRequest(CmdEnum command) {
  auto list = proxy_->For(PathOf(command));
  // ASSERT macros cannot be used in a function that returns a value, so the empty list is reported
  // here and then handled by returning a null Json.
  EXPECT_FALSE(list.empty()) << "no " << PathOf(command) << " was sent";
  return list.empty() ? Json() : list.back().request;
}

Json ClientFixture::LastAnswerData(CmdEnum command) {
  auto list = proxy_->For(PathOf(command));
  EXPECT_FALSE(list.empty()) << "no " << PathOf(command) << " was sent";
  if (list.empty()) return Json();
  // With exceptions off, malformed text parses to a discarded value, which is not an object and so
  // ends as a null Json.
  Json answer = Json::parse(list.back().answer, nullptr, false);
  return answer.is_object() ? answer["data"] : Json();
}

bool ClientFixture::AlertVisible() const { return PanelVisible(ModuleType::AlertPanel); }

std::string ClientFixture::AlertTitle() const {
  auto* alert = ModuleManager::Instance().Get<pellumo::AlertPanel>(ModuleType::AlertPanel);
  return alert ? alert->shownTitle() : "";
}

std::string ClientFixture::AlertMessage() const {
  auto* alert = ModuleManager::Instance().Get<pellumo::AlertPanel>(ModuleType::AlertPanel);
  return alert ? alert->shownMessage() : "";
}

void ClientFixture::TapAlert(bool closeButton) {
  driver_->RunSeconds(0.3f);
  auto tapped = driver_->Tap(closeButton ? "Main/UICanvas/AlertPanel/baseUI/CloseBtn"
                                         : "Main/UICanvas/AlertPanel/baseUI/Buttons/OkBtn");
  ASSERT_TRUE(tapped) << tapped.error().message;
  driver_->RunSeconds(0.2f);
}

bool ClientFixture::PanelVisible(ModuleType type) const { return ModuleManager::Instance().ModuleIsShow(type); }

std::optional<pellumo::RewardAnimationType> ClientFixture::RewardAnimation() const {
  auto* panel = ModuleManager::Instance().GetModule(ModuleType::RewardAnimationPanel);
  if (!panel) return std::nullopt;
  const auto* type = std::any_cast<pellumo::RewardAnimationType>(&panel->data);
  return type ? std::optional(*type) : std::nullopt;
}

std::vector<std::string> ClientFixture::LogLines() const {
  std::lock_guard lock(logMutex_);
  return logLines_;
}

std::vector<std::string> ClientFixture::SentUrls() const {
  const std::string prefix = "http request>>>>>>：";
  std::vector<std::string> out;
  for (const std::string& line : LogLines()) {
    if (line.rfind(prefix, 0) != 0) continue;
    // A line made of the prefix, U and "?data=X" yields U. Without "?data=" the count becomes huge
    // and substr takes the rest of the line.
    out.push_back(line.substr(prefix.size(), line.find("?data=") - prefix.size()));
  }
  return out;
}

std::vector<std::string> ClientFixture::OpenedUrls() const {
  return engine::Engine::Get().System<engine::UrlOpener>().Opened();
}

}  // namespace protocoltest
