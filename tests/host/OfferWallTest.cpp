// The offer wall: OfferWallUtil over the desktop provider, and an offer completed on the wall
// reaching the real game server by the provider's postback, listed by the next user status
// and paid by the claim.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "tests/support/RecordingHost.h"
#include "SceneFixture.h"
#include "core/state/AppSettings.h"
#include "engine/base/Contrast.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "core/state/PlayerStateManager.h"
#include "core/panels/PopMessageUtil.h"
#include "core/util/SoundManager.h"
#include "host/desktop/DesktopHost.h"
#include "host/MonetisationSetup.h"
#include "host/OfferWallUtil.h"
#include "host/desktop/DesktopOfferWall.h"
#include "host/desktop/OfferWallPanel.h"
#include "host/desktop/OfferWallPostback.h"
#include "protocol/HttpManager.h"
#include "protocol/wire/KeyFile.h"
#include "server/GameServer.h"
#include "server/api/Services.h"
#include "tests/support/TempDir.h"

using namespace pellumo;
using Wall = DesktopOfferWall;

namespace {

// Scene path of the wall's panel. Find gives null for it while the wall is closed, which is how
// the tests tell open from closed.
constexpr const char* kPanel = "Main/HostLayer/FullScreen/OfferWall";

// Covers the signed text, the address built from it, and the order in which Resolve looks for a
// secret: the settings first, then the key file, and otherwise an error.
TEST(OfferWallPostbackTest, SignsAsTheServerChecksAndResolvesItsSecret) {
  const wire::Key32 secret = wire::RandomKey();
  // The signed text joins user, transaction, amount and platform with colons, in that order. Both
  // sides must build it identically, or the server would refuse a genuine postback.
  EXPECT_EQ(OfferWallPostback::Signature(secret, 17, "ow-17-survey-0a1b", 150, 1),
            server::PostbackSignature(secret, "17:ow-17-survey-0a1b:150:1"));
  OfferWallPostback postback{"http://127.0.0.1:8080", secret};
  EXPECT_EQ(postback.Url(17, "t.1", 60, 1), "http://127.0.0.1:8080/offerwall/postback?user_id=17&transaction_id=t.1"
                                             "&amount=60&platform_id=1&sig=" +
                                                 OfferWallPostback::Signature(secret, 17, "t.1", 60, 1));

  testsupport::TempDir dir;
  OfferWallSettings settings;
  // With neither a secret in the settings nor a key file, Resolve reports an error instead of
  // making a key, since a secret of its own would match no server.
  auto missing = OfferWallPostback::Resolve(settings, dir.Path(), "http://game/");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("no postback secret"), std::string::npos) << missing.error().message;

  auto keys = wire::LoadOrCreateKeyFile((dir / wire::kKeyFileName).string());
  ASSERT_TRUE(keys.ok) << keys.error;
  auto fromFile = OfferWallPostback::Resolve(settings, dir.Path(), "http://game/");
  ASSERT_TRUE(fromFile) << fromFile.error().message;
  EXPECT_EQ(fromFile.value().baseUrl, "http://game");
  EXPECT_EQ(fromFile.value().secret, keys.keys.offerwall_secret) << "the embedded server's secret";

  settings.postbackUrl = "http://provider.test";
  // A usable key file exists by now, yet a malformed secret in the settings is an error. It does
  // not fall back to the file, which would hide the mistake.
  settings.postbackSecret = "zz";
  auto bad = OfferWallPostback::Resolve(settings, dir.Path(), "http://game");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message.find("zz"), std::string::npos) << "the value is never repeated";
  settings.postbackSecret = wire::KeyToHex(secret);
  auto given = OfferWallPostback::Resolve(settings, dir.Path(), "http://game");
  ASSERT_TRUE(given);
  EXPECT_EQ(given.value().baseUrl, "http://provider.test");
  EXPECT_EQ(given.value().secret, secret);
}

// Joins OfferWallUtil to the engine's desktop wall, with a host that records its calls as text. No
// server is involved, so these tests cover requesting, opening and closing but no crediting.
class OfferWallUtilTest : public hosttest::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    host_ = std::make_shared<testsupport::RecordingHost>();
    NativeCallUtil::Instance().SetHost(host_);
    wall_ = &engine_->System<Wall>();
    OfferWallUtil::Instance().SetSdk(wall_);
  }
  std::shared_ptr<testsupport::RecordingHost> host_;
  Wall* wall_ = nullptr;
};

TEST_F(OfferWallUtilTest, TheBannerBeforeAnyWallShowsTheNotReadyToast) {
  OfferWallUtil::Instance().ShowOfferWall();
  // The tap is reported even though there is no wall to open, so the event counts taps on the
  // banner, not openings.
  EXPECT_EQ(host_->CallsOf("reportEvent"), std::vector<std::string>{"reportEvent(PellumoPage, ga_game_wall, type=tab)"});
  EXPECT_EQ(PopMessageUtil::Instance().showingCount(), 1u);
  EXPECT_EQ(driver_->Find(kPanel), nullptr);
}

TEST_F(OfferWallUtilTest, AWallThatBecameAvailableOpensOnceStopsTheMusicAndIsRequestedAgainAfterwards) {
  OfferWallUtil& util = OfferWallUtil::Instance();
  // Listening comes before Init, because an answer that arrives while the util is not listening is
  // not recorded.
  util.AddEventListens();
  util.Init("31");
  EXPECT_EQ(wall_->userId(), 31);
  // The provider answers a request after a delay. 0.6 seconds is enough for one answer but not for
  // a second request made on receiving it, which the test with scripted outcomes relies on.
  RunSeconds(0.6f);
  ASSERT_NE(util.ofwAd(), nullptr);

  // Music has to be playing first, or the later check that the wall stopped it would prove
  // nothing.
  SoundManager::Instance().PlayMusic("bg");
  ASSERT_TRUE(SoundManager::Instance().IsPlayingMusic());
  util.ShowOfferWall();
  // An available wall serves for one opening. The util drops it at once, before a frame has run,
  // so a second tap cannot reuse it.
  EXPECT_EQ(util.ofwAd(), nullptr) << "used up by the opening";
  RunFrames(2);
  ASSERT_NE(driver_->Find(kPanel), nullptr);
  EXPECT_FALSE(SoundManager::Instance().IsPlayingMusic());
  // Node names count from 1 and the offer table from 0, so Offer3 shows the amount of entry 2.
  EXPECT_EQ(driver_->Read(std::string(kPanel) + "/List/Offer3/Reward/Text").value().text,
            "+" + std::to_string(Wall::Offers()[2].amount));

  ASSERT_TRUE(driver_->Tap(std::string(kPanel) + "/Header/CloseBtn"));
  RunFrames(2);
  EXPECT_EQ(driver_->Find(kPanel), nullptr);
  EXPECT_TRUE(SoundManager::Instance().IsPlayingMusic());
  // Time for the answer to the request that closing the wall set off; the test itself asks for
  // nothing here.
  RunSeconds(0.6f);
  EXPECT_NE(util.ofwAd(), nullptr) << "the next wall was requested when this one finished";
}

TEST_F(OfferWallUtilTest, ProviderAnswersWhileListeningAndNothingWhileNot) {
  OfferWallUtil& util = OfferWallUtil::Instance();
  util.Init("31");
  RunSeconds(0.6f);
  EXPECT_EQ(util.ofwAd(), nullptr) << "not listening: the available wall is not recorded";

  util.AddEventListens();
  // The scripted outcome applies to one request. The first answer is therefore not available, the
  // util asks again by itself, and the second wait ends with a wall.
  wall_->ScriptRequests(Wall::RequestOutcome::kNotAvailable);  // then available again
  util.GetRequest();
  RunSeconds(0.6f);
  EXPECT_EQ(util.ofwAd(), nullptr);
  RunSeconds(0.6f);
  EXPECT_NE(util.ofwAd(), nullptr) << "not available asks again at once";

  wall_->ScriptRequests(Wall::RequestOutcome::kFailed);
  util.GetRequest();
  RunSeconds(0.6f);
  // A failure is shown to the player, unlike the not available answer above, which leads to a new
  // request.
  EXPECT_EQ(PopMessageUtil::Instance().showingCount(), 1u) << "the request's failure as a toast";
  util.RemoveEventListens();
  EXPECT_FALSE(util.listening());
}

TEST_F(OfferWallUtilTest, AStartBeforeRegistrationWaitsForTheRegisteredId) {
  OfferWallUtil& util = OfferWallUtil::Instance();
  // 0 is the id of a player who has not registered, so Init must hold the start back.
  util.Init("0");
  RunSeconds(0.6f);
  EXPECT_FALSE(wall_->started()) << "no offers credited to user 0";
  // The event below is sent without an id, so the number has to be in the player state before the
  // dispatch; the other way round the wall would start with the old one.
  PlayerStateManager::Instance().SetUserId(58);
  HttpManager::Instance().DispatchEvent(EventType::REGISTER);
  // No frame runs between the dispatch and this check, so the listener must start the wall within
  // the dispatch itself.
  EXPECT_EQ(wall_->userId(), 58);
  EXPECT_EQ(util.startedUserId(), "58");
}

TEST(OfferWallPanelText, ActionFollowsTheOffer) {
  EXPECT_EQ(OfferWallPanel::ActionText(Wall::OfferState::kOpen), "Go");
  EXPECT_EQ(OfferWallPanel::ActionText(Wall::OfferState::kCrediting), "Crediting…");
  EXPECT_EQ(OfferWallPanel::ActionText(Wall::OfferState::kCredited), "Done");
  EXPECT_EQ(OfferWallPanel::ActionText(Wall::OfferState::kFailed), "Retry");
}

// The whole road against the real server on loopback: registration by the client's pipeline,
// the wall started with the registered id, an offer completed on the panel, credited by the
// postback, listed by the user status and paid by the claim.
class OfferWallServerTest : public hosttest::SceneFixture {
 protected:
  // The server starts first because its address and its key file are needed further down.
  // ConnectOfferWall takes no arguments and so comes after the host and the embedded address are
  // in place.
  void SetUp() override {
    SceneFixture::SetUp();
    server::ServerOptions o;
    o.data_dir = dataDir_.string();
    o.read_environment = false;
    serverLog_ = std::tmpfile();
    o.log_file = serverLog_;
    std::string error;
    server_ = server::GameServer::Create(o, error);
    ASSERT_TRUE(server_) << error;
    ASSERT_TRUE(server_->Start(error)) << error;
    auto host = DesktopHost::Create(AppSettings{}, dataDir_, false);  // shares the server's key file
    ASSERT_TRUE(host) << host.error().message;
    host_ = host.value();
    NativeCallUtil::Instance().SetHost(host_);
    HttpManager::SetEmbeddedServerUrl(server_->base_url());
    MonetisationSetup::ConnectOfferWall();
    // Tells the driver that work is pending while a request is in flight or the wall is busy.
    // TryGet allows for a poll at a time when there is no engine.
    busy_ = driver_->AddBusy([] {
      auto* engine = engine::Engine::TryGet();
      return HttpManager::Instance().InFlight() > 0 || (engine && engine->System<Wall>().busy());
    });
  }
  // The busy check is removed while the driver still exists. The embedded address is static and
  // would outlive this test, so it is cleared to keep later tests from calling a stopped server.
  void TearDown() override {
    driver_->RemoveBusy(busy_);
    if (server_) server_->Stop();
    server_.reset();
    if (serverLog_) std::fclose(serverLog_);
    HttpManager::SetEmbeddedServerUrl("");
    SceneFixture::TearDown();
  }

  std::FILE* serverLog_ = nullptr;
  std::unique_ptr<server::GameServer> server_;
  std::shared_ptr<DesktopHost> host_;
  engine::TestDriver::BusyId busy_ = 0;
};

TEST_F(OfferWallServerTest, ACompletedOfferIsCreditedListedAndPaid) {
  OfferWallUtil& util = OfferWallUtil::Instance();
  util.AddEventListens();  // as the startup screen does before the chain runs
  HttpManager& http = HttpManager::Instance();
  http.RequestRegister();  // a first launch: the wall's start waits for the registration
  // Waits for two separate results of the registration: the banner config from the game server and
  // an available wall from the provider. The steps below need both.
  ASSERT_TRUE(driver_->RunUntil([&] { return http.AdBannerConfig() != nullptr && util.ofwAd() != nullptr; }, 20));
  const int userId = PlayerStateManager::Instance().UserId();
  ASSERT_GT(userId, 0);
  auto& wall = engine_->System<Wall>();
  EXPECT_EQ(wall.userId(), userId);
  // Taken before the offer is completed, so that the last check can measure the whole change.
  const int coinsBefore = http.ConfigData()->coin;

  util.ShowOfferWall();
  RunFrames(2);
  ASSERT_TRUE(driver_->Tap(std::string(kPanel) + "/List/Offer1/Action"));
  // The tap alone moves the offer to working. Credit comes later, once the server has accepted the
  // postback, hence the wait that follows.
  EXPECT_EQ(wall.state(0), Wall::OfferState::kWorking);
  ASSERT_TRUE(driver_->RunUntil([&] { return wall.state(0) == Wall::OfferState::kCredited; }, 20))
      << wall.lastProblem();
  EXPECT_EQ(driver_->Read(std::string(kPanel) + "/List/Offer1/Action/Label").value().text, "Done");
  // The credited offer's button turns green, and its label's outline with it (a brown one would
  // read 3.6:1 on green).
  engine::Node* action = driver_->Find(std::string(kPanel) + "/List/Offer1/Action");
  EXPECT_EQ(action->GetComponent<engine::Image>()->spriteName(), "Texture/btn_green");
  const engine::Colorf ink = action->Find("Label")->GetComponent<engine::Text>()->outlineColor();
  // The green face where a label stands: #6CDA40 to #4DC729.
  const engine::Colorf faces[] = {{0x6C / 255.0f, 0xDA / 255.0f, 0x40 / 255.0f}, {0x4D / 255.0f, 0xC7 / 255.0f, 0x29 / 255.0f}};
  // 4.5:1 is the usual minimum contrast for normal text. Both ends of the gradient are tested,
  // because an outline that passes on the lighter green could fail on the darker one.
  for (engine::Colorf face : faces) EXPECT_GE(engine::ContrastRatio(ink, face), 4.5f);
  // The transaction id is the thread through the rest of the test: it finds the reward in the user
  // status and names it in the claim.
  const std::string transaction = wall.transactionId(0);

  http.RequestUserStatus();
  const wire::OfferWallInfo* listed = nullptr;
  ASSERT_TRUE(driver_->RunUntil(
      [&] {
        // The pointer leads into the status data that http holds, so each poll clears it and
        // searches afresh instead of trusting one found in earlier data.
        listed = nullptr;
        if (auto* status = http.UserStatusData()) {
          for (auto& task : status->data.fyber_offer_wall_reward)
            if (task.transaction_id == transaction) listed = &task;
        }
        return listed != nullptr;
      },
      20));
  EXPECT_EQ(listed->amount, Wall::Offers()[0].amount);
  EXPECT_EQ(listed->platform_id, Wall::kPlatformId);

  // 0 stands for no event yet, which works because the amount paid is not zero.
  int change = 0;
  http.AddEventListener(EventType::UPDATE_COIN, EventListener([&](const BaseEvent& e) {
    if (auto* c = e.Get<int>()) change = *c;
  }));
  http.RequestOfferWallReceive(transaction);
  ASSERT_TRUE(driver_->RunUntil([&] { return change != 0; }, 20));
  EXPECT_EQ(change, Wall::Offers()[0].amount);
  // The total has risen by exactly one amount, so crediting and listing the offer added no coins
  // on their own; the claim paid it, and paid it once.
  EXPECT_EQ(http.ConfigData()->coin, coinsBefore + Wall::Offers()[0].amount);
}

TEST_F(OfferWallServerTest, AWrongSecretIsRefusedAndTheOfferCanBeRetried) {
  OfferWallUtil& util = OfferWallUtil::Instance();
  util.AddEventListens();
  HttpManager::Instance().RequestRegister();
  ASSERT_TRUE(driver_->RunUntil([&] { return util.ofwAd() != nullptr; }, 20));
  auto& wall = engine_->System<Wall>();
  // The address is right and the secret random, so the postback reaches the real server and fails
  // on its signature, not on the connection.
  wall.SetPostback(OfferWallPostback{server_->base_url(), wire::RandomKey()});
  util.ShowOfferWall();
  RunFrames(2);
  // Completes the offer directly, without a tap. Index 1 is the node named Offer2.
  wall.CompleteOffer(1);
  ASSERT_TRUE(driver_->RunUntil([&] { return wall.state(1) == Wall::OfferState::kFailed; }, 20));
  EXPECT_EQ(wall.lastProblem(), "the server answered 403");
  // Kept for the comparison at the end: a new id on retry could let one offer be credited twice.
  const std::string firstId = wall.transactionId(1);
  EXPECT_EQ(driver_->Read(std::string(kPanel) + "/List/Offer2/Action/Label").value().text, "Retry");

  // Empty settings make Resolve take the secret from the server's own key file, the one the
  // postback is checked against.
  auto right = OfferWallPostback::Resolve({}, dataDir_, server_->base_url());
  ASSERT_TRUE(right) << right.error().message;
  wall.SetPostback(right.value());
  // The panel has stayed open since the failure, so the same button that now reads Retry sends the
  // postback again with the new secret.
  ASSERT_TRUE(driver_->Tap(std::string(kPanel) + "/List/Offer2/Action"));
  ASSERT_TRUE(driver_->RunUntil([&] { return wall.state(1) == Wall::OfferState::kCredited; }, 20));
  EXPECT_EQ(wall.transactionId(1), firstId) << "a retry credits under the same id";
}

}  // namespace
