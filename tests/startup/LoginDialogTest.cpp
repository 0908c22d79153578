// The login dialog of the startup library in the whole game: its social login links the typed
// profile to the player, and a cancelled login links nothing and leaves the dialog open.
#include <gtest/gtest.h>

#include <string>

#include "core/panels/ModuleManager.h"
#include "core/state/PlayerStateManager.h"
#include "host/desktop/DesktopSocialSdk.h"
#include "protocol/HttpManager.h"
#include "tests/support/GameHarness.h"

using pellumo::ModuleManager;
using pellumo::ModuleType;
using pellumo::PlayerStateManager;

namespace {

const std::string kDialog = "Main/UICanvas/LoginAlertPanel/baseUI";
const std::string kSocial = "Main/HostLayer/FullScreen/SocialLogin/Box";

class LoginDialog : public e2e::GameHarness {
 protected:
  // A new player in the hub opens the dialog, taps its Facebook button and types an identity
  // into the social login; then taps `button` there.
  void LogInAndTap(const char* button) {
    Launch();
    ASSERT_TRUE(WaitShown(ModuleType::MainPanel));
    ModuleManager::Instance().Show(ModuleType::LoginAlertPanel);
    driver_->RunSeconds(0.3f);  // the pop-in
    Tap(kDialog + "/fbLoginBtn");
    driver_->RunFrames(2);
    ASSERT_NE(driver_->Find(kSocial), nullptr) << "the social login asks for the identity";
    ASSERT_TRUE(driver_->TypeText(kSocial + "/NameField", "Mira Okafor"));
    ASSERT_TRUE(driver_->TypeText(kSocial + "/EmailField", "mira@pellumo.test"));
    Tap(kSocial + "/" + button);
    driver_->RunFrames(2);
    ASSERT_TRUE(driver_->RunUntil([] { return pellumo::HttpManager::Instance().InFlight() == 0; }, 10));
    driver_->RunSeconds(0.3f);  // the pop-out
    EXPECT_EQ(driver_->Find(kSocial), nullptr) << "the social login is gone either way";
  }
};

TEST_F(LoginDialog, TheSocialLoginLinksTheTypedProfileAndCloses) {
  LogInAndTap("ContinueBtn");
  const PlayerStateManager& player = PlayerStateManager::Instance();
  EXPECT_EQ(player.FBId(), pellumo::DesktopSocialSdk::IdFor("mira@pellumo.test"));
  EXPECT_EQ(player.FBName(), "Mira Okafor");
  EXPECT_EQ(player.FBEmail(), "mira@pellumo.test");
  EXPECT_EQ(pellumo::HttpManager::Instance().ConfigData()->user_name, "Mira Okafor") << "the hub shows the name";
  EXPECT_FALSE(Shown(ModuleType::LoginAlertPanel));
}

TEST_F(LoginDialog, ACancelledSocialLoginLinksNothingAndTheDialogStays) {
  LogInAndTap("CancelBtn");
  const PlayerStateManager& player = PlayerStateManager::Instance();
  EXPECT_EQ(player.FBId(), 0);
  EXPECT_EQ(player.FBName(), "");
  EXPECT_TRUE(Shown(ModuleType::LoginAlertPanel)) << "the player may try again";
}

}  // namespace
