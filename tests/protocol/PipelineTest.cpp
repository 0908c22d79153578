// The request pipeline through a fault-injecting proxy in front of the real server: the base URL
// by the debug flag, the log lines, the loading cover, and what the user sees and which events
// follow for every kind of failure.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "ClientFixture.h"
#include "core/state/AppSettings.h"
#include "core/util/Constant.h"
#include "engine/base/Connection.h"
#include "core/state/PlayerStateManager.h"

namespace protocoltest {
namespace {

// Every command's "this answer will not come", recorded into `failed` by command while the
// returned connections live.
std::vector<engine::ScopedConnection> RecordSendFailures(HttpManager& http, std::vector<CmdEnum>& failed) {
  // The handlers stay attached only while the returned vector lives, so a caller must hold it in a
  // named variable. `failed` is captured by reference and has to outlive that vector; the tests
  // declare it first for this reason.
  std::vector<engine::ScopedConnection> connections;
  // This relies on the enum values running without gaps from 0 to kCmdEnumCount - 1.
  for (int i = 0; i < pellumo::wire::kCmdEnumCount; ++i) {
    const auto cmd = static_cast<CmdEnum>(i);
    // The command is captured by value because it changes with every pass, while the list is
    // shared by all handlers.
    connections.emplace_back(http.SendFailed(cmd).Add([&failed, cmd] { failed.push_back(cmd); }));
  }
  return connections;
}

using pellumo::ModuleType;
using pellumo::PlayerStateManager;

// Adds nothing to the fixture; it only gives these tests their own suite name.
class PipelineTest : public ClientFixture {};

// Runs one whole start-up chain per flag value. The two common commands must reach the common
// base, the other six the game base, and the two proxies of the unused build kind must stay
// silent.
TEST_F(PipelineTest, TheDebugFlagSendsToTheTestBases) {
  const auto common = Paths({CmdEnum::COMMON_CONFIG, CmdEnum::COMMON_UPDATE});
  const auto game = Paths({CmdEnum::REGISTER, CmdEnum::CONFIG, CmdEnum::LOGIN, CmdEnum::USERSTATUS,
                           CmdEnum::AD_CONFIG, CmdEnum::SIGN_CONFIG});
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug" : "release");
    // Four bases, each its own proxy in front of the same server.
    FaultProxy releaseGame(server_->server().port(), keys_.body_key);
    FaultProxy releaseCommon(server_->server().port(), keys_.body_key);
    FaultProxy testGame(server_->server().port(), keys_.body_key);
    FaultProxy testCommon(server_->server().port(), keys_.body_key);
    // The bases and the debug flag have to be in place before Launch, which is when the client is
    // given them.
    settings_.releaseHost = releaseGame.url();
    settings_.releaseCommonHost = releaseCommon.url();
    settings_.testHost = testGame.url();
    settings_.testCommonHost = testCommon.url();
    // Without the wipe the second pass would start with a stored identity and a recent version
    // check, so REGISTER and COMMON_UPDATE would be missing from the expected paths.
    WipeClient();
    host_->debug = debug;
    Launch();
    ASSERT_TRUE(RunChain());
    // The whole ordered list is compared, so a missing, extra or reordered request fails as well
    // as a misdirected one.
    EXPECT_EQ((debug ? testCommon : releaseCommon).paths(), common);
    EXPECT_EQ((debug ? testGame : releaseGame).paths(), game);
    EXPECT_TRUE((debug ? releaseCommon : testCommon).paths().empty());
    EXPECT_TRUE((debug ? releaseGame : testGame).paths().empty());
    EXPECT_TRUE(proxy_->paths().empty()) << "no base falls back to the embedded server";
    // The four proxies are destroyed at the end of this pass, so the client that talks to them has
    // to be gone first.
    Quit();
  }
}

// Launches three times: with the release bases, with the debug flag over the same settings, and
// with a settings file that names just a store page.
TEST_F(PipelineTest, SettingsComeFromTheClientSettingsFileAndEmptyBasesMeanTheEmbeddedServer) {
  // test_host is present but empty and the common test base is left out; further down both have to
  // resolve to the same embedded address.
  auto app = pellumo::AppSettings::Parse(R"({"release_host": "https://api.example", "test_host": "",
      "release_common_host": "https://common.example", "package_name": "com.example.quiz"})",
                                         "settings.json");
  ASSERT_TRUE(app) << app.error().message;
  settings_ = HttpManager::SettingsFrom(app.value());
  Launch();  // not a debug build
  EXPECT_EQ(HttpManager::BaseUrl(false), "https://api.example");
  EXPECT_EQ(HttpManager::BaseUrl(true), "https://common.example");
  // No store_page_url was given, so the address is built from package_name.
  EXPECT_EQ(HttpManager::StorePageUrl(), "https://play.google.com/store/apps/details?id=com.example.quiz");
  EXPECT_EQ(HttpManager::settings().cidName, "pellumo");

  // settings_ is unchanged here; the flag alone moves both bases from the release pair to the test
  // pair.
  host_->debug = true;
  Launch();
  EXPECT_EQ(HttpManager::BaseUrl(false), proxy_->url()) << "an empty test base is the embedded server";
  EXPECT_EQ(HttpManager::BaseUrl(true), proxy_->url());

  // An explicit store_page_url is used as it stands, with no package name needed.
  settings_ = HttpManager::SettingsFrom(pellumo::AppSettings::Parse(R"({"store_page_url": "https://s.example/p"})",
                                                                    "settings.json")
                                            .value());
  Launch();
  EXPECT_EQ(HttpManager::StorePageUrl(), "https://s.example/p");
}

// Takes the exchange as the proxy saw it and rebuilds the expected log lines from it, so the log
// is held to what really went over the wire.
TEST_F(PipelineTest, LogLinesCarryTheUrlTheRecordAndTheAnswer) {
  Launch();
  ASSERT_TRUE(RunChain());
  http().RequestGameStart();
  ASSERT_TRUE(Settle());
  // The last exchange on the path is the one just requested.
  auto exchange = proxy_->For(PathOf(CmdEnum::GAME_START)).back();
  auto lines = LogLines();
  // Whole lines are compared, not substrings. The request and return prefixes end in a full-width
  // colon, while the status line has none.
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("http request>>>>>>：" + proxy_->url() + "/game/reduce/energy?data=" + exchange.request.dump()));
  EXPECT_TRUE(has("http status>>>>>>200"));
  EXPECT_TRUE(has("http return>>>>>>：" + exchange.answer));
}

// What a failure looks like on GAME_START, which shows the loading cover.
TEST_F(PipelineTest, FailuresShowTheirAlertAndSendTheirEvents) {
  // The chain runs without faults first, so the client holds a configuration and an energy balance
  // that a failure could wrongly change.
  Launch();
  ASSERT_TRUE(RunChain());
  int teaserNext = 0;
  HttpManager::hooks().teaserNextLevelCallback = [&] { ++teaserNext; };
  std::vector<CmdEnum> failed;
  auto watching = RecordSendFailures(http(), failed);
  struct Case {
    const char* name;
    FaultProxy::Fault fault;
    // Whether the failure shows an alert; when false, message and tapClose are not used.
    bool alert;
    const char* message;
    // True taps close, false taps OK.
    bool tapClose;
    int networkErrors;  // after the alert is closed
    int teaserNext;
    const char* codeLine;  // the error code's log line, "" for none
  };
  // The table separates four outcomes. Code 9062 leads to one network error whichever button is
  // tapped, 9101 calls the teaser callback instead, 9104 shows its message and nothing more, and
  // HTTP 500 or an unreadable body stays silent.
  const Case cases[] = {
      {"HTTP 500", {500, "oops"}, false, "", true, 0, 0, ""},
      {"rebuild, close", FaultProxy::ErrorCode(9062, "Your game is out of step."), true, "Your game is out of step.",
       true, 1, 0, "http error code>>>>>>：9062"},
      {"rebuild, OK", FaultProxy::ErrorCode(9062, "Your game is out of step."), true, "Your game is out of step.",
       false, 1, 0, "http error code>>>>>>：9062"},
      {"teaser already paid", FaultProxy::ErrorCode(9101, "Already paid."), true, "Already paid.", true, 0, 1,
       "http error code>>>>>>：9101"},
      {"another code, close", FaultProxy::ErrorCode(9104, "Not enough energy."), true, "Not enough energy.", true, 0,
       0, "http error code>>>>>>：9104"},
      {"another code, OK", FaultProxy::ErrorCode(9104, "Not enough energy."), true, "Not enough energy.", false, 0, 0,
       "http error code>>>>>>：9104"},
      {"an unreadable answer", {200, "<html>busy</html>"}, false, "", true, 0, 0, ""},
  };
  // A copy, not a reference into the cache, so the comparison after each failure is against the
  // old value.
  const pellumo::wire::Energy energyBefore = http().ConfigData()->energy;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    proxy_->Inject(PathOf(CmdEnum::GAME_START), c.fault);
    // All recorders are emptied per case, because the checks below expect exact contents and
    // counts.
    events_.Clear();
    networkErrors_ = 0;
    teaserNext = 0;
    failed.clear();
    // The log keeps growing over the cases and both 9062 cases write the same line. Searching from
    // this offset stops the first case's line from satisfying the second.
    const size_t linesBefore = LogLines().size();

    http().RequestGameStart();
    // Checked before Settle, so the cover must go up within the request call itself.
    EXPECT_TRUE(PanelVisible(ModuleType::LoadingPanel));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(PanelVisible(ModuleType::LoadingPanel));
    EXPECT_TRUE(events_.entries.empty()) << "no handler, no balance event and no SERVER_RETURN";
    EXPECT_EQ(http().ConfigData()->energy, energyBefore);
    // Exactly one entry: the failure is signalled once, and for no other command.
    EXPECT_EQ(failed, std::vector<CmdEnum>{CmdEnum::GAME_START});
    ASSERT_EQ(AlertVisible(), c.alert);
    if (c.alert) {
      EXPECT_EQ(AlertTitle(), "Tips");
      EXPECT_EQ(AlertMessage(), c.message);
      EXPECT_EQ(networkErrors_, 0) << "nothing before the alert is closed";
      TapAlert(c.tapClose);
      EXPECT_FALSE(AlertVisible());
    }
    // Outside the branch above, so the cases without an alert are also held to zero network errors
    // and zero callbacks.
    EXPECT_EQ(networkErrors_, c.networkErrors);
    EXPECT_EQ(teaserNext, c.teaserNext);
    auto lines = LogLines();
    const bool logged = std::find(lines.begin() + static_cast<long>(linesBefore), lines.end(), c.codeLine) != lines.end();
    EXPECT_EQ(logged, *c.codeLine != '\0');
  }
  // The fault has to be lifted first, or the retry would meet the last case's unreadable answer
  // again.
  proxy_->Clear();
  failed.clear();
  events_.Clear();
  http().RequestGameStart();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(events_.Only<ServerReturn>(EventType::SERVER_RETURN).isSuccess, true) << "the same command works again";
  EXPECT_TRUE(failed.empty());
}

// Answers CONFIG with code 9001 after a good chain, then follows the stored identity: it is
// dropped, and the next chain gets a new one.
TEST_F(PipelineTest, AnUnknownTokenIsForgottenAndTheRebuiltChainRegistersAgain) {
  Launch();
  ASSERT_TRUE(RunChain());
  const std::string oldToken = PlayerStateManager::Instance().Token();
  proxy_->Inject(PathOf(CmdEnum::CONFIG), FaultProxy::ErrorCode(9001, "Please sign in again."));
  networkErrors_ = 0;
  http().RequestConfig();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(AlertMessage(), "Please sign in again.");
  // The identity is already gone while the alert is still open; closing it only adds the network
  // error.
  EXPECT_EQ(PlayerStateManager::Instance().Token(), "");
  EXPECT_EQ(PlayerStateManager::Instance().UserId(), 0);
  TapAlert(true);
  EXPECT_EQ(networkErrors_, 1) << "the startup screen restarts the chain on NETWORK_ERROR";

  // CONFIG is part of the chain, so the injected error must be removed before it can run through.
  proxy_->Clear();
  // The first chain already registered once, so the check is on the increase and not on the total.
  const size_t registersBefore = proxy_->For(PathOf(CmdEnum::REGISTER)).size();
  ASSERT_TRUE(RunChain());
  EXPECT_EQ(proxy_->For(PathOf(CmdEnum::REGISTER)).size(), registersBefore + 1);
  EXPECT_FALSE(PlayerStateManager::Instance().Token().empty());
  EXPECT_NE(PlayerStateManager::Instance().Token(), oldToken);
}

// Both bases point at an address that refuses connections, and both buttons must lead to the same
// single network error.
TEST_F(PipelineTest, ARefusedConnectionShowsTheNetworkAlertAndOneNetworkErrorPerClose) {
  settings_.releaseHost = RefusingUrl();
  settings_.releaseCommonHost = settings_.releaseHost;
  for (bool tapClose : {true, false}) {
    SCOPED_TRACE(tapClose ? "close" : "OK");
    Launch();
    // The counter lives in the fixture and would otherwise carry the first pass's tap into the
    // second.
    networkErrors_ = 0;
    http().RequestCommonConfig();
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(AlertVisible());
    EXPECT_EQ(AlertTitle(), "Tips");
    EXPECT_EQ(AlertMessage(), "Network error.\nPlease check your network connection.");
    // A transport failure still produces a SERVER_RETURN, marked unsuccessful, unlike the error
    // answers on GAME_START above.
    auto returns = events_.ServerReturns();
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_EQ(returns[0].cmdEnum, CmdEnum::COMMON_CONFIG);
    EXPECT_FALSE(returns[0].isSuccess);
    EXPECT_EQ(events_.Announcements(), std::vector<EventType>{}) << "the chain stops at the failed step";
    EXPECT_EQ(networkErrors_, 0);
    TapAlert(tapClose);
    EXPECT_EQ(networkErrors_, 1);
  }
}

// A server that takes the connection and never answers: the request gives up after the
// settings' time and fails as a refused connection does.
TEST_F(PipelineTest, AServerThatNeverAnswersTimesOutIntoTheNetworkAlert) {
  // The port stays zero in the zeroed address, so bind picks a free one and getsockname reads it
  // back for the URL.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 8), 0);  // connections complete in the kernel; nobody reads them
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  // The temporary stream is closed at the end of this statement, so the one-second limit is on
  // disk before Launch.
  std::ofstream(clientDir_ / pellumo::AppSettings::kFileName) << R"({"http_timeout_seconds": 1})";
  settings_.releaseHost = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  settings_.releaseCommonHost = settings_.releaseHost;
  Launch();
  http().RequestCommonConfig();
  ASSERT_TRUE(Settle(10)) << "the request never gave up";
  ASSERT_TRUE(AlertVisible());
  EXPECT_EQ(AlertMessage(), pellumo::Constant::NETWORK_ERROR_TIP);
  auto returns = events_.ServerReturns();
  ASSERT_EQ(returns.size(), 1u);
  EXPECT_FALSE(returns[0].isSuccess);
  TapAlert(true);
  EXPECT_EQ(networkErrors_, 1);
  ::close(listener);
}

// Both requests are issued before Settle, so their failures overlap. Each command reports its own
// failure, but the user gets one alert and one network error for the pair.
TEST_F(PipelineTest, TwoFailingRequestsShowOneAlertAndOneNetworkError) {
  settings_.releaseHost = RefusingUrl();
  settings_.releaseCommonHost = settings_.releaseHost;
  Launch();
  std::vector<CmdEnum> failed;
  auto watching = RecordSendFailures(http(), failed);
  http().RequestGameStart();
  http().RequestRank();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(failed.size(), 2u);
  auto returns = events_.ServerReturns();
  ASSERT_EQ(returns.size(), 2u);
  EXPECT_FALSE(returns[0].isSuccess);
  EXPECT_FALSE(returns[1].isSuccess);
  EXPECT_FALSE(PanelVisible(ModuleType::LoadingPanel));
  ASSERT_TRUE(AlertVisible());
  TapAlert(true);
  // Gives a second, queued alert time to appear before its absence is checked.
  driver_->RunSeconds(0.5f);
  EXPECT_FALSE(AlertVisible()) << "the same alert twice is shown once";
  EXPECT_EQ(networkErrors_, 1);
}

}  // namespace
}  // namespace protocoltest
