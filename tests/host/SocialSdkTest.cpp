// The social SDK stand-in and the game's start-up step over it: initialisation with the
// time-scale callback, the login dialog, the profile answered from the identity, link sharing.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/RecordingHost.h"
#include "SceneFixture.h"
#include "core/panels/AlertPanel.h"
#include "core/util/Constant.h"
#include "core/panels/ModuleManager.h"
#include "core/panels/PopMessageUtil.h"
#include "host/MonetisationSetup.h"
#include "host/SocialSdk.h"
#include "host/desktop/DesktopSocialSdk.h"

using namespace pellumo;
using Sdk = DesktopSocialSdk;

namespace {

// The dialogs are in the scene just while they are open, so finding or missing these paths tells
// whether one is showing.
constexpr const char* kLogin = "Main/HostLayer/FullScreen/SocialLogin";
constexpr const char* kShare = "Main/HostLayer/FullScreen/SocialShare";

// Drives the SDK through the start-up hook and through direct calls. The answer to the latest
// login is kept in answered_, hadResult_ and result_, which the tests read after running a few
// frames.
class SocialSdkTest : public hosttest::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    NativeCallUtil::Instance().SetHost(std::make_shared<testsupport::RecordingHost>());
    sdk_ = &engine_->System<Sdk>();
    MonetisationSetup::ConnectSocial();
  }
  // Main's start-up step and the SDK's initialisation time.
  void StartSocial() {
    Main::hooks().initSocialSdk();
    RunSeconds(Sdk::kInitSeconds + 0.1f);
  }
  // Asks for the login as the game's screens do and keeps what comes back.
  void LogIn() {
    std::vector<std::string> permissions(SocialSdk::kReadPermissions.begin(), SocialSdk::kReadPermissions.end());
    // Cleared so that the answer to an earlier login can't pass for this one. The other two fields
    // keep their old values until the callback runs.
    answered_ = false;
    sdk_->LogInWithReadPermissions(permissions, [this](const ISocialSdk::LoginResult* result) {
      answered_ = true;
      // A null result is a valid answer and is recorded apart from "no answer yet". In that case
      // result_ still holds the previous login's data, so check hadResult_ before reading it.
      hadResult_ = result != nullptr;
      if (result) result_ = *result;
    });
  }
  // Returns the raw JSON, or the error behind "error: ", so one string comparison covers both
  // outcomes. The callback writes to local variables by reference, so it has to run within the
  // single frame below, before they go out of scope.
  std::string Profile() {
    std::string raw, error;
    sdk_->API(SocialSdk::kProfileQuery, ISocialSdk::HttpMethod::kGet, [&](const ISocialSdk::GraphResult& r) {
      raw = r.rawResult;
      error = r.error;
    });
    RunFrames(1);
    return error.empty() ? raw : "error: " + error;
  }
  float TimeScale() const { return engine_->time().timeScale; }

  Sdk* sdk_ = nullptr;
  bool answered_ = false;
  bool hadResult_ = false;
  ISocialSdk::LoginResult result_;
};

TEST_F(SocialSdkTest, StartUpInitialisesThenActivatesAndLaterStartsOnlyActivate) {
  StartSocial();
  EXPECT_TRUE(sdk_->IsInitialized());
  EXPECT_EQ(sdk_->activations(), 1);
  EXPECT_FALSE(ModuleManager::Instance().ModuleIsShow(ModuleType::AlertPanel));
  Main::hooks().initSocialSdk();
  // Two frames are enough here, as no second initialisation has to be waited for.
  RunFrames(2);
  EXPECT_EQ(sdk_->activations(), 2) << "an initialised SDK is only told the app is active";
}

TEST_F(SocialSdkTest, AFailedInitialisationShowsTheAlert) {
  sdk_->ScriptInitFailure();
  StartSocial();
  EXPECT_FALSE(sdk_->IsInitialized());
  // Activation follows a successful initialisation; after a failure the alert comes in its place.
  EXPECT_EQ(sdk_->activations(), 0);
  ASSERT_TRUE(ModuleManager::Instance().ModuleIsShow(ModuleType::AlertPanel));
  EXPECT_EQ(driver_->Read("Main/UICanvas/AlertPanel/baseUI/Content/Message").value().text,
            SocialSdk::kInitFailedAlert);
}

TEST_F(SocialSdkTest, TheLoginDialogStopsTheGameClockAndLogsInWithTheTypedIdentity) {
  StartSocial();
  LogIn();
  // Gives the dialog time to enter the scene before it is looked up.
  RunFrames(2);
  ASSERT_NE(driver_->Find(kLogin), nullptr);
  EXPECT_EQ(TimeScale(), 0) << "the game is covered";

  ASSERT_TRUE(driver_->TypeText(std::string(kLogin) + "/Box/NameField", "Mira Okafor"));
  ASSERT_TRUE(driver_->TypeText(std::string(kLogin) + "/Box/EmailField", "mira@pellumo.test"));
  ASSERT_TRUE(driver_->Tap(std::string(kLogin) + "/Box/ContinueBtn"));
  RunFrames(2);
  ASSERT_TRUE(answered_ && hadResult_);
  EXPECT_TRUE(result_.isLoggedIn);
  EXPECT_TRUE(result_.error.empty());
  // The user id is computed from the e-mail address, so the same address gives the same id in
  // every run.
  EXPECT_EQ(result_.userId, std::to_string(Sdk::IdFor("mira@pellumo.test")));
  EXPECT_EQ(driver_->Find(kLogin), nullptr);
  EXPECT_EQ(TimeScale(), 1) << "the game shows again";
  EXPECT_TRUE(sdk_->IsLoggedIn());
  EXPECT_EQ(sdk_->grantedPermissions(), (std::vector<std::string>{"public_profile", "email"}));

  // Compared as text, which also fixes the order of the fields: id, name, email.
  EXPECT_EQ(Profile(), R"({"id":")" + result_.userId + R"(","name":"Mira Okafor","email":"mira@pellumo.test"})")
      << "no picture: the profile has none";
}

TEST_F(SocialSdkTest, ARefusedEntryKeepsTheDialogOpenAndSaysWhy) {
  StartSocial();
  LogIn();
  RunFrames(2);
  ASSERT_TRUE(driver_->TypeText(std::string(kLogin) + "/Box/NameField", "Mira"));
  // This address has no @, which is enough for the dialog to refuse it.
  ASSERT_TRUE(driver_->TypeText(std::string(kLogin) + "/Box/EmailField", "mira.pellumo.test"));
  ASSERT_TRUE(driver_->Tap(std::string(kLogin) + "/Box/ContinueBtn"));
  RunFrames(2);
  // A refusal is not an answer. The callback stays waiting until the viewer corrects the entry or
  // leaves the dialog.
  EXPECT_FALSE(answered_);
  EXPECT_EQ(driver_->Read(std::string(kLogin) + "/Box/Error").value().text, "Please enter a valid e-mail address.");
  ASSERT_TRUE(driver_->Tap(std::string(kLogin) + "/Box/CancelBtn"));
  RunFrames(2);
  // Cancelling does deliver a result, with its cancelled flag set, unlike the null result of a
  // login that brings nothing back.
  ASSERT_TRUE(answered_ && hadResult_);
  EXPECT_TRUE(result_.cancelled);
  EXPECT_FALSE(result_.isLoggedIn);
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_EQ(Profile(), "error: Log in before asking for the profile.");
}

TEST_F(SocialSdkTest, ScriptedLoginsAnswerWithoutTheDialog) {
  StartSocial();
  struct Case {
    Sdk::LoginOutcome outcome;
    std::string error;
    bool hadResult, cancelled, loggedIn;
  };
  // The successful login stands last on purpose: the profile query after the loop needs a
  // logged-in identity.
  const Case cases[] = {
      {Sdk::LoginOutcome::kNoResult, "", false, false, false},
      {Sdk::LoginOutcome::kError, "The network is unreachable.", true, false, false},
      {Sdk::LoginOutcome::kCancelled, "", true, true, false},
      {Sdk::LoginOutcome::kLoggedIn, "", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    // The same identity is scripted for every outcome, but its profile is asked for after the
    // successful one alone.
    sdk_->ScriptLogin(c.outcome, {"Ade", "ade@pellumo.test", "http://127.0.0.1/ade.png", 12345}, c.error);
    LogIn();
    RunFrames(1);
    EXPECT_EQ(driver_->Find(kLogin), nullptr);
    ASSERT_TRUE(answered_);
    EXPECT_EQ(hadResult_, c.hadResult);
    // With a null result nothing was copied, so result_ would be left over from before.
    if (!c.hadResult) continue;
    EXPECT_EQ(result_.error, c.error);
    EXPECT_EQ(result_.cancelled, c.cancelled);
    EXPECT_EQ(result_.isLoggedIn, c.loggedIn);
  }
  // Had the login not taken effect, Profile() would return "error: ..." and parsing would throw,
  // failing the test.
  const auto profile = nlohmann::json::parse(Profile());
  // The scripted id is the number 12345, while the profile carries it as a string.
  EXPECT_EQ(profile["id"], "12345");
  EXPECT_EQ(profile["picture"]["data"]["url"], "http://127.0.0.1/ade.png");
}

TEST_F(SocialSdkTest, SharingToTheSocialNetworkGoesThroughItsShareDialog) {
  StartSocial();
  std::vector<bool> outcomes;
  // The first round posts and the second cancels, which gives true and then false in outcomes.
  for (const char* button : {"PostBtn", "CancelBtn"}) {
    NativeCallUtil::Instance().Share(ShareChannel::Facebook, [&](bool shared) { outcomes.push_back(shared); });
    RunFrames(2);
    ASSERT_NE(driver_->Find(kShare), nullptr);
    EXPECT_EQ(TimeScale(), 0);
    EXPECT_EQ(driver_->Read(std::string(kShare) + "/Box/Preview/Title").value().text, "Pellumo");
    ASSERT_TRUE(driver_->Tap(std::string(kShare) + "/Box/" + button));
    RunFrames(2);
    // Both ways out of the dialog have to start the game clock again, or the second round would
    // begin with the game still stopped.
    EXPECT_EQ(TimeScale(), 1);
  }
  EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
  // Each outcome raises its own message, and so few frames have passed that the first is still
  // showing beside the second.
  EXPECT_EQ(PopMessageUtil::Instance().showingCount(), 2u) << "\"ShareLink Success\" and \"ShareLink Faild\"";
}

TEST(DesktopSocialSdkRules, IdentitiesAndEntries) {
  // Letter case and surrounding space don't count, so both spellings belong to one identity.
  EXPECT_EQ(Sdk::IdFor("Mira@Pellumo.test"), Sdk::IdFor(" mira@pellumo.test"));
  EXPECT_NE(Sdk::IdFor("mira@pellumo.test"), Sdk::IdFor("ade@pellumo.test"));
  // The length doesn't follow the address: even five characters give 15 digits.
  EXPECT_EQ(std::to_string(Sdk::IdFor("x@y.z")).size(), 15u);
  const std::tuple<const char*, const char*, const char*> rows[] = {
      {"Mira", "mira@pellumo.test", ""},
      {"  ", "mira@pellumo.test", "Please enter your name."},
      {"Mira", "", "Please enter a valid e-mail address."},
      {"Mira", "@pellumo.test", "Please enter a valid e-mail address."},
      {"Mira", "mira@pellumo", "Please enter a valid e-mail address."},
      {"Mira", "mi ra@pellumo.test", "Please enter a valid e-mail address."},
      {"Mira", "mira@@pellumo.test", "Please enter a valid e-mail address."},
      {"Mira", "mira@pellumo.test.", "Please enter a valid e-mail address."},
  };
  for (auto& [name, email, problem] : rows) EXPECT_EQ(Sdk::Validate(name, email), problem) << name << " " << email;
}

}  // namespace
