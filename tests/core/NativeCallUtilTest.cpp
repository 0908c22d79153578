/*
 * Checks the layer that turns game calls into named host calls with an argument list, and reads
 * the host's results back. Each test installs a fresh recording host, which stores the method and
 * arguments it receives and returns whatever the test placed under the method's name. Covered are
 * the exact arguments of the calls, the fallbacks for missing or odd results, the vibration switch
 * and the share buttons. Facebook shares take another path, through a function set by the game,
 * and never reach the host.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/CoreFixture.h"
#include "tests/support/RecordingHost.h"
#include "core/state/AppSettings.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/state/PlayerStateManager.h"
#include "core/panels/PopMessageUtil.h"

using pellumo::HostValue;
using pellumo::NativeCallUtil;
using pellumo::ShareChannel;

namespace {

using testsupport::RecordingHost;

class NativeCallUtilTest : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    // The test keeps its own handle to the host it installs, so it can set results and read calls
    // while the utility uses the same object.
    host_ = std::make_shared<RecordingHost>();
    NativeCallUtil::Instance().SetHost(host_);
  }
  NativeCallUtil& native() { return NativeCallUtil::Instance(); }
  std::shared_ptr<RecordingHost> host_;
};

TEST_F(NativeCallUtilTest, EachCallSendsItsMethodWithTheArgumentsInOrder) {
  using Args = std::vector<HostValue>;
  // Makes the std::string explicitly, because a bare literal is a pointer and could be taken for
  // another kind of value.
  auto text = [](const char* s) { return HostValue(std::string(s)); };
  struct Case {
    std::function<void(NativeCallUtil&)> call;
    std::string method;
    Args args;
  };
  // The kind of each argument matters as much as its value: initAttributionSDK gets the number 12,
  // while initAdSDK gets the text "12". startByAntiSpamSdk is called with one number and sends
  // three arguments, with fixed texts around it. A share channel travels as a number, 3 for
  // Whatsapp.
  const std::vector<Case> cases = {
      {[](NativeCallUtil& n) { n.Encryption("{\"a\":1}"); }, "encryption", {text("{\"a\":1}")}},
      {[](NativeCallUtil& n) { n.IsDebug(); }, "isDebug", {}},
      {[](NativeCallUtil& n) { n.GetVersionName(); }, "getVersionName", {}},
      {[](NativeCallUtil& n) { n.GetTKString(); }, "getTKString", {}},
      {[](NativeCallUtil& n) { n.GetReferrers(); }, "getReferrers", {}},
      {[](NativeCallUtil& n) { n.ReportEvent("app_pellumo", "ga_use_time", "type=value&value=5"); },
       "reportEvent",
       {text("app_pellumo"), text("ga_use_time"), text("type=value&value=5")}},
      {[](NativeCallUtil& n) { n.SendAttribution("ga_ad"); }, "sendAttribution", {text("ga_ad")}},
      {[](NativeCallUtil& n) { n.InitAttributionSDK(12); }, "initAttributionSDK", {12}},
      {[](NativeCallUtil& n) { n.StartByAntiSpamSdk(12); }, "startByAntiSpamSdk", {text("pellumo"), 12, text("gp")}},
      {[](NativeCallUtil& n) { n.LoginByAntiSpamSdk(12); }, "loginByAntiSpamSdk", {12}},
      {[](NativeCallUtil& n) { n.InitAdSDK("12"); }, "initAdSDK", {text("12")}},
      {[](NativeCallUtil& n) { n.ShowAd("Hub_Ad", "card"); }, "showAd", {text("Hub_Ad"), text("card")}},
      {[](NativeCallUtil& n) { n.HideAd("Hub_Ad", "card"); }, "hideAd", {text("Hub_Ad"), text("card")}},
      {[](NativeCallUtil& n) { n.PreloadAd("Hub_Ad", "card"); }, "preloadAd", {text("Hub_Ad"), text("card")}},
      {[](NativeCallUtil& n) { n.Share("https://store.example/p", "Pellumo", "Play Pellumo", ShareChannel::Whatsapp); },
       "share",
       {text("https://store.example/p"), text("Pellumo"), text("Play Pellumo"), 3}},
      {[](NativeCallUtil& n) { n.ContactUs(12, "help@example.org"); }, "contactUs", {12, text("help@example.org")}},
      {[](NativeCallUtil& n) { n.Shock(); }, "shock", {}},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so a size of 1 proves that this call alone reached the host exactly
    // once.
    host_->received.clear();
    c.call(native());
    // Has to be an ASSERT, since the next lines read element 0.
    ASSERT_EQ(host_->received.size(), 1u) << c.method;
    EXPECT_EQ(host_->received[0].method, c.method);
    EXPECT_EQ(host_->received[0].args, c.args) << c.method;
  }
}

TEST_F(NativeCallUtilTest, ResultsAreReadByTheirKindAndAnythingElseIsEmpty) {
  // Results are looked up by method name. getVersionName gets a number on purpose, and
  // getReferrers has no entry at all; both must read as an empty text.
  host_->results = {{"getTKString", std::string("ab12")}, {"isDebug", true}, {"share", true},
                    {"getVersionName", 7}};
  EXPECT_EQ(native().GetTKString(), "ab12");
  EXPECT_TRUE(native().IsDebug());
  EXPECT_TRUE(native().Share("u", "t", "x", ShareChannel::System));
  EXPECT_EQ(native().GetVersionName(), "") << "a result of the wrong kind reads as empty";
  EXPECT_EQ(native().GetReferrers(), "");

  // With no host the same calls fall back to an empty text and false, although the recording host
  // would still answer "ab12" and true.
  native().SetHost(nullptr);
  EXPECT_EQ(native().GetTKString(), "");
  EXPECT_FALSE(native().IsDebug());
}

TEST_F(NativeCallUtilTest, VibrationIsAskedForOnlyWhileTheSwitchIsOn) {
  native().Shock();
  // Vibration starts switched on, so this first call goes through; the count then stays at 1 for
  // the two calls made with it off.
  EXPECT_EQ(host_->received.size(), 1u);
  pellumo::PlayerStateManager::Instance().SetIsShockOn(false);
  native().Shock();
  native().Shock();
  EXPECT_EQ(host_->received.size(), 1u) << "no host call with vibration off";
}

TEST_F(NativeCallUtilTest, ShareButtonsUseTheStorePageAndFacebookGoesThroughTheSocialLayer) {
  pellumo::AppSettings settings;
  settings.storePageUrl = "https://store.example/pellumo";
  settings.supportEmail = "help@example.org";
  // The short Share and ContactUs take their address and mail from the current settings, so these
  // must be set before either is called.
  pellumo::AppSettings::SetCurrent(settings);
  host_->results["share"] = true;

  std::vector<bool> results;
  native().Share(ShareChannel::Messenger, [&](bool ok) { results.push_back(ok); });
  ASSERT_EQ(host_->received.size(), 1u);
  // The caller gave only the channel; page, title and text were filled in. Messenger travels as 4.
  EXPECT_EQ(host_->received[0].args,
            (std::vector<HostValue>{std::string("https://store.example/pellumo"), std::string("Pellumo"),
                                    std::string("Play Pellumo"), 4}));

  // No Facebook function is set yet, so the callback gets false and the host count stays at 1.
  native().Share(ShareChannel::Facebook, [&](bool ok) { results.push_back(ok); });
  EXPECT_EQ(host_->received.size(), 1u) << "Facebook never calls the host";
  EXPECT_EQ(pellumo::PopMessageUtil::Instance().showingCount(), 1u) << "without a social layer the share fails";

  std::string sharedUrl, sharedTitle;
  // The function receives a done callback and answers it before returning, which is why the third
  // result can be checked without running a frame.
  native().SetFacebookShare([&](const std::string& url, const std::string& title, std::function<void(bool)> done) {
    sharedUrl = url;
    sharedTitle = title;
    done(true);
  });
  native().Share(ShareChannel::Facebook, [&](bool ok) { results.push_back(ok); });
  EXPECT_EQ(sharedUrl, "https://store.example/pellumo");
  EXPECT_EQ(sharedTitle, "Pellumo");
  EXPECT_EQ(results, (std::vector<bool>{true, false, true}));
  // No time passes between the shares, so the earlier toast is still up and this one makes two.
  EXPECT_EQ(pellumo::PopMessageUtil::Instance().showingCount(), 2u);

  pellumo::PlayerStateManager::Instance().SetUserId(88);
  native().ContactUs();
  // The messenger share and this call make two; neither Facebook share added one.
  ASSERT_EQ(host_->received.size(), 2u);
  EXPECT_EQ(host_->received[1].args, (std::vector<HostValue>{88, std::string("help@example.org")}));
}

}  // namespace
