// The start-up chain against the real server: what is sent in which order, what is stored and
// announced, the version check and its notice, and a later launch of the same install.

#include <algorithm>
#include <chrono>

#include "ClientFixture.h"
#include "core/CommonUtil.h"
#include "core/PlayerStateManager.h"
#include "engine/services/WallClock.h"

namespace protocoltest {
namespace {

using pellumo::PlayerStateManager;

// Drives whole launches through the recording proxy and compares three views of each: the send
// order from the log, arrival and answer times from the proxy, and the events the client
// announced. The helper checks that a list of paths was strictly chained, while the tests vary
// what is stored on the client, its clock and the server's configuration. Launches that should
// count as a first install must call WipeClient before Launch; those that should find a stored
// identity call just Quit.
class StartupChainTest : public ClientFixture {
 protected:
  // Every request of `chained` arrived after the answer to the one before it.
  void ExpectEachAfterThePreviousAnswer(const std::vector<std::string>& chained) {
    // A local copy that must outlive the loop, since `previous` points into it.
    auto all = proxy_->exchanges();
    const FaultProxy::Exchange* previous = nullptr;
    for (const std::string& path : chained) {
      // Takes the first recorded exchange of the path; later ones on the same path are not looked
      // at.
      auto it = std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.path == path; });
      ASSERT_NE(it, all.end()) << path << " was not sent";
      // The first path has nothing to wait for and only has to be present.
      if (previous) {
        EXPECT_GT(it->arrived, previous->answered) << path << " did not wait for " << previous->path;
      }
      previous = &*it;
    }
  }
};

// Runs a first launch without and with an install referrer. The sole difference allowed is one
// APP_REPORT, sent right after REGISTER.
TEST_F(StartupChainTest, FirstLaunchSendsEachCommandAfterThePreviousAnswerAndAppReportOnlyWithAReferrer) {
  struct Case {
    std::string referrer;
    bool reported;
  };
  for (const Case& c : {Case{"", false}, Case{"utm_source=friends", true}}) {
    SCOPED_TRACE("referrer \"" + c.referrer + "\"");
    // The second case needs a fresh install too, or it would not register and so would have
    // nothing to report.
    WipeClient();
    proxy_->Clear();
    // The proxy's exchanges and the log are read from these offsets, so the first case's requests
    // do not count in the second.
    const size_t before = proxy_->exchanges().size();
    const size_t linesBefore = SentUrls().size();
    host_->referrer = c.referrer;
    std::vector<std::string> offerWallUids;
    // The hook refers to this pass's vector, so it is set anew each time and before Launch.
    hooks_.initOfferWall = [&](const std::string& uid) { offerWallUids.push_back(uid); };
    Launch();
    ASSERT_TRUE(RunChain());

    std::vector<std::string> expected = Paths({CmdEnum::COMMON_CONFIG, CmdEnum::COMMON_UPDATE, CmdEnum::REGISTER});
    // The report takes its place in the send order between REGISTER and CONFIG, but CONFIG does
    // not wait for its answer.
    if (c.reported) expected.push_back(PathOf(CmdEnum::APP_REPORT));
    for (auto& p : Paths({CmdEnum::CONFIG, CmdEnum::LOGIN, CmdEnum::USERSTATUS, CmdEnum::AD_CONFIG, CmdEnum::SIGN_CONFIG}))
      expected.push_back(p);
    // The send order, from the pipeline's log lines.
    auto sent = SentUrls();
    std::vector<std::string> sentNow(sent.begin() + static_cast<long>(linesBefore), sent.end());
    std::vector<std::string> expectedUrls;
    for (auto& p : expected) expectedUrls.push_back(proxy_->url() + p);
    EXPECT_EQ(sentNow, expectedUrls);
    // The arrival order: everything but the app report waits for the answer before it.
    auto exchanges = proxy_->exchanges();
    ASSERT_EQ(exchanges.size() - before, expected.size());
    // APP_REPORT is left out of this list because nothing is chained behind it; it may arrive or
    // be answered in any order relative to CONFIG.
    ExpectEachAfterThePreviousAnswer(Paths({CmdEnum::COMMON_CONFIG, CmdEnum::COMMON_UPDATE, CmdEnum::REGISTER,
                                            CmdEnum::CONFIG, CmdEnum::LOGIN, CmdEnum::USERSTATUS, CmdEnum::AD_CONFIG,
                                            CmdEnum::SIGN_CONFIG}));
    if (c.reported) {
      // The report itself still has to follow the registration's answer.
      ExpectEachAfterThePreviousAnswer(Paths({CmdEnum::REGISTER, CmdEnum::APP_REPORT}));
      EXPECT_EQ(LastRequest(CmdEnum::APP_REPORT)["referrer"], c.referrer);
    }

    // COMMON_UPDATE is announced as VERSION, and the app report announces nothing.
    EXPECT_EQ(events_.Announcements(),
              (std::vector<EventType>{EventType::COMMON_CONFIG, EventType::VERSION, EventType::REGISTER,
                                      EventType::CONFIG, EventType::LOGIN, EventType::USER_STATUS,
                                      EventType::AD_BANNER_CONFIG, EventType::SIGN_CONFIG}));
    std::vector<CmdEnum> returned;
    for (const ServerReturn& r : events_.ServerReturns()) {
      EXPECT_TRUE(r.isSuccess);
      returned.push_back(r.cmdEnum);
    }
    EXPECT_EQ(returned, (std::vector<CmdEnum>{CmdEnum::COMMON_CONFIG, CmdEnum::COMMON_UPDATE, CmdEnum::REGISTER,
                                              CmdEnum::CONFIG, CmdEnum::LOGIN, CmdEnum::USERSTATUS, CmdEnum::AD_CONFIG,
                                              CmdEnum::SIGN_CONFIG}))
        << "the app report has no handler and so no SERVER_RETURN";

    // What the answers left behind.
    Json reg = LastAnswerData(CmdEnum::REGISTER);
    EXPECT_EQ(PlayerStateManager::Instance().Token(), reg["token"].get<std::string>());
    EXPECT_EQ(PlayerStateManager::Instance().UserId(), reg["user_id"].get<int>());
    EXPECT_TRUE(http().IsNewbie());
    EXPECT_EQ(offerWallUids, std::vector<std::string>{"0"}) << "started before the registration answer";
    ASSERT_NE(http().ConfigData(), nullptr);
    // Turning the cached struct back into JSON compares every field of the answer at once, so one
    // lost in parsing shows up.
    EXPECT_EQ(pellumo::wire::ToJson(*http().ConfigData()), LastAnswerData(CmdEnum::CONFIG));
    ASSERT_NE(http().AdBannerConfig(), nullptr);
    // The cache holds just the app_config part of this answer.
    EXPECT_EQ(pellumo::wire::ToJson(*http().AdBannerConfig()), LastAnswerData(CmdEnum::AD_CONFIG)["app_config"]);
    ASSERT_NE(http().UserStatusData(), nullptr);
    EXPECT_EQ(events_.Only<pellumo::wire::UserStatusData>(EventType::USER_STATUS), *http().UserStatusData());
    EXPECT_EQ(events_.Only<pellumo::wire::LoginData>(EventType::LOGIN).coin, LastAnswerData(CmdEnum::LOGIN)["coin"]);
    EXPECT_EQ(http().SignConfigData()->size(), 7u);
  }
}

// Checks the identity, version, time and headers on every request of a first launch, and then that
// the log does not give the identity away.
TEST_F(StartupChainTest, RequestsBeforeRegistrationCarryUserZeroAndNoTokenThenTheStoredIdentity) {
  Launch();
  ASSERT_TRUE(RunChain());
  const std::string token = PlayerStateManager::Instance().Token();
  const int userId = PlayerStateManager::Instance().UserId();
  ASSERT_FALSE(token.empty());
  const std::int64_t now = pellumo::CommonUtil::GetTimeStamp();
  for (const FaultProxy::Exchange& e : proxy_->exchanges()) {
    SCOPED_TRACE(e.path);
    // The comparison includes REGISTER itself, which is sent before there is any identity to
    // carry.
    const bool beforeRegistration = e.arrived <= proxy_->For(PathOf(CmdEnum::REGISTER)).front().arrived;
    EXPECT_EQ(e.request["user_id"], beforeRegistration ? 0 : userId);
    EXPECT_EQ(e.authorization, beforeRegistration ? "" : token);
    EXPECT_EQ(e.request["version_code"], 6);
    // `now` is read after the chain, so the limit of 5 covers the time the chain took.
    EXPECT_LE(std::abs(e.request["time"].get<std::int64_t>() - now), 5);
    EXPECT_EQ(e.cid, "pellumo");
    EXPECT_EQ(e.platform, "1");
    EXPECT_EQ(e.status, 200);
  }
  // The token travels in its header only: no log line shows it (the registration answer is
  // logged with the token hidden). Nor does any show the device id the registration sent.
  const std::string device = proxy_->For(PathOf(CmdEnum::REGISTER)).front().request["device_id"];
  ASSERT_FALSE(device.empty());
  // The absence checks would also pass on an empty log; this flag and the next prove that the
  // lines in question were written.
  bool registrationLogged = false;
  for (const std::string& line : LogLines()) {
    EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_EQ(line.find(device), std::string::npos) << line;
    registrationLogged |= line.find("/user/register?data=") != std::string::npos;
  }
  EXPECT_TRUE(registrationLogged) << "the registration request is still logged, its device id hidden";
  bool returnLogged = false;
  // rfind with position 0 is a starts-with test, so the text must open the line.
  for (const std::string& line : LogLines())
    returnLogged |= line.rfind("http return>>>>>>：", 0) == 0 && line.find("\"user_id\"") != std::string::npos;
  EXPECT_TRUE(returnLogged);
}

// Quit without WipeClient keeps the stored identity, so the second launch skips REGISTER but still
// announces it for those who wait on that event.
TEST_F(StartupChainTest, ALaterLaunchSendsNoRegisterYetAnnouncesIt) {
  // The referrer is still set on the second launch, yet no report is expected there, as no
  // registration takes place.
  host_->referrer = "utm_source=friends";
  Launch();
  ASSERT_TRUE(RunChain());
  const std::string token = PlayerStateManager::Instance().Token();
  const int userId = PlayerStateManager::Instance().UserId();
  Quit();

  const size_t before = proxy_->exchanges().size();
  std::vector<std::string> offerWallUids;
  hooks_.initOfferWall = [&](const std::string& uid) { offerWallUids.push_back(uid); };
  Launch();
  ASSERT_TRUE(RunChain());
  auto paths = proxy_->paths();
  // Cuts off the first launch's requests.
  std::vector<std::string> second(paths.begin() + static_cast<long>(before), paths.end());
  // Within a day of the last version check no COMMON_UPDATE is due either.
  EXPECT_EQ(second, Paths({CmdEnum::COMMON_CONFIG, CmdEnum::CONFIG, CmdEnum::LOGIN, CmdEnum::USERSTATUS,
                           CmdEnum::AD_CONFIG, CmdEnum::SIGN_CONFIG}));
  // The same eight events as on a first launch, although COMMON_UPDATE and REGISTER were not sent.
  EXPECT_EQ(events_.Announcements(),
            (std::vector<EventType>{EventType::COMMON_CONFIG, EventType::VERSION, EventType::REGISTER,
                                    EventType::CONFIG, EventType::LOGIN, EventType::USER_STATUS,
                                    EventType::AD_BANNER_CONFIG, EventType::SIGN_CONFIG}));
  EXPECT_FALSE(http().IsNewbie());
  // The stored id is known from the start, so the offer wall gets it and not "0".
  EXPECT_EQ(offerWallUids, std::vector<std::string>{std::to_string(userId)});
  EXPECT_EQ(proxy_->exchanges().back().authorization, token);
}

TEST_F(StartupChainTest, TheVersionCheckRunsOnceADay) {
  struct Case {
    const char* name;
    // How far the clock moves between the two launches; negative sets it back.
    std::chrono::seconds later;
    bool checked;
  };
  // The limit is inclusive: 86399 seconds is too early and 86400 is due. A stored time that lies
  // in the future also counts as due, so setting the clock back cannot put the check off.
  const Case cases[] = {
      {"at once", std::chrono::seconds(0), false},
      {"a second short of a day", std::chrono::seconds(86399), false},
      {"a day later", std::chrono::seconds(86400), true},
      {"after the clock was set back", std::chrono::seconds(-3600), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeClient();
    // The client's clock stands still, so only the step below separates the two launches.
    engine::WallClock::Default().Reset();
    engine::WallClock::Default().Pin(engine::WallClock::Default().Now());
    Launch();
    ASSERT_TRUE(RunChain());
    const std::int64_t firstCheck = PlayerStateManager::Instance().VersionRequestCdTime();
    EXPECT_NEAR(static_cast<double>(firstCheck), static_cast<double>(pellumo::CommonUtil::GetTimeStamp()), 2.0)
        << "a fresh install checks at once and stores the time";
    Quit();

    // The clock moves while no client is running, so the second launch sees the whole step at
    // once.
    engine::WallClock::Default().Advance(c.later);
    const size_t before = proxy_->For(PathOf(CmdEnum::COMMON_UPDATE)).size();
    Launch();
    ASSERT_TRUE(RunChain());
    EXPECT_EQ(proxy_->For(PathOf(CmdEnum::COMMON_UPDATE)).size() - before, c.checked ? 1u : 0u);
    // The stored time is renewed exactly when a check was sent; a skipped check must not push the
    // next one back.
    EXPECT_EQ(PlayerStateManager::Instance().VersionRequestCdTime() != firstCheck, c.checked);
    // VERSION is announced once whether or not a request was made, because the chain goes on from
    // it.
    const auto types = events_.Types();
    EXPECT_EQ(std::count(types.begin(), types.end(), EventType::VERSION), 1);
  }
}

// The button decides: OK opens nothing, close opens the new app's package if there is one, else
// the store page for type 3, else nothing.
TEST_F(StartupChainTest, TheVersionNoticeVariants) {
  struct Case {
    const char* name;
    Json update;         // the server's update notice
    bool shown;
    const char* message;
    bool tapClose;       // else OK
    std::string opened;  // the address opened by the tap, "" for none
  };
  const std::string store = "https://store.example/details/pellumo";
  const std::string download = "https://download.example/pellumo-7.apk";
  // Code 7 is above the client's own 6, which is what makes the notice appear; the last case sends
  // 6 and shows none.
  const Json newer = {{"latest_version_code", 7}, {"subject", "Update now"}, {"content", "Version 7 is out."}};
  // Takes the patch over a copy, so `newer` stays the same for all rows. merge_patch adds or
  // replaces the given keys and keeps the rest, such as the subject used as title.
  auto with = [&](Json extra) {
    Json u = newer;
    u.merge_patch(extra);
    return u;
  };
  const Case cases[] = {
      {"store notice, close", with({{"type", 3}}), true, "Version 7 is out.", true, store},
      {"store notice, OK", with({{"type", 3}}), true, "Version 7 is out.", false, ""},
      {"plain notice, close", with({{"type", 2}}), true, "Version 7 is out.", true, ""},
      {"new app, close", with({{"type", 2}, {"new_app", {{"content", "Get the new app."}, {"app_package_url", download}}}}),
       true, "Get the new app.", true, download},
      {"new app, OK", with({{"type", 3}, {"new_app", {{"content", "Get the new app."}, {"app_package_url", download}}}}),
       true, "Get the new app.", false, ""},
      {"up to date", Json{{"latest_version_code", 6}, {"type", 3}}, false, "", true, ""},
  };
  settings_.storePageUrl = store;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Quit();
    StartServer({{"common", {{"update", c.update}}}});
    // Clears the time of the last version check; otherwise the second case would fall within a day
    // of the first and send no COMMON_UPDATE.
    WipeClient();
    Launch();
    // The notice does not hold the chain: it runs to its end while the alert is up.
    ASSERT_TRUE(RunChain());
    ASSERT_EQ(AlertVisible(), c.shown);
    // Without an alert there is nothing to tap and no address to compare.
    if (!c.shown) continue;
    EXPECT_EQ(AlertTitle(), "Update now");
    EXPECT_EQ(AlertMessage(), c.message);
    TapAlert(c.tapClose);
    EXPECT_FALSE(AlertVisible());
    EXPECT_EQ(OpenedUrls(), c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
  }
}

// Asks for the properties before any answer, after a chain with each setting, and after a change
// to the cache.
TEST_F(StartupChainTest, DerivedPropertiesFollowTheCachedAnswers) {
  Launch();
  // No answer has been processed yet, so all three have to be false and must cope with an empty
  // cache.
  EXPECT_FALSE(http().IsOpenWithdraw());
  EXPECT_FALSE(http().IsShowSign());
  EXPECT_FALSE(http().IsDollarWinStatus());
  struct Case {
    bool withdraw;
    int dollarWin;
  };
  for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.withdraw);
    Quit();
    // withdraw comes from the common app_config and dollar_win_status from the top level; 1 reads
    // as true and 0 as false.
    StartServer({{"common", {{"app_config", {{"withdraw", {{"enable", c.withdraw}}}}}}},
                 {"dollar_win_status", c.dollarWin}});
    WipeClient();
    Launch();
    ASSERT_TRUE(RunChain());
    EXPECT_EQ(http().IsOpenWithdraw(), c.withdraw);
    EXPECT_EQ(http().IsDollarWinStatus(), c.dollarWin == 1);
    // A new account can sign in today.
    EXPECT_TRUE(http().IsShowSign());
    // Writes straight into the cached configuration. The property must follow at once, which shows
    // it is worked out on each call and not stored.
    http().ConfigData()->sign_status = 0;
    EXPECT_FALSE(http().IsShowSign());
  }
}

TEST_F(StartupChainTest, TheAdvertisingConfigurationSetsTheSplashGap) {
  // No client is running yet in this test, so the server can be replaced without a Quit.
  StartServer({{"ad_config", {{"splash_ad_show_gap", 4}}}});
  Launch();
  // 2 is the value before the advertising answer; the configured 4 differs from it, so the later
  // check proves the answer was applied.
  EXPECT_EQ(PlayerStateManager::Instance().SplashAdShowGap(), 2);
  ASSERT_TRUE(RunChain());
  EXPECT_EQ(PlayerStateManager::Instance().SplashAdShowGap(), 4);
  EXPECT_EQ(http().AdBannerConfig()->splash_ad_show_gap, 4);
}

}  // namespace
}  // namespace protocoltest
