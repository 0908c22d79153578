#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/base/Handle.h"
#include "engine/scene/Node.h"
#include "host/ISocialSdk.h"

namespace pellumo {

// Who the desktop social SDK is logged in as.
struct SocialIdentity {
  std::string name;
  std::string email;
  std::string pictureUrl;  // empty: the profile has no picture
  int64_t id = 0;          // 0: made from the e-mail address
};

// The desktop stand-in for the social SDK. Logging in opens a small dialog over the game
// (template "Host/SocialLogin") that asks for a name and an e-mail address; the identity it
// makes answers the Graph request for "me" with the fields asked for. Sharing a link opens a
// dialog (template "Host/SocialShare") to post or cancel. While a dialog covers the game the
// SDK tells its hide callback the game is hidden, as the phone's SDK does with its own screens.
//
// Tests script the outcomes instead of using the dialogs: an initialisation that fails, a login
// that succeeds with a given identity, is cancelled, fails with an error or gives no result, and
// a share that posts or is cancelled. Notices arrive from the services stage of a later frame.
class DesktopSocialSdk final : public engine::EngineSystem, public ISocialSdk {
 public:
  static constexpr float kInitSeconds = 0.3f;

  using Identity = SocialIdentity;
  enum class LoginOutcome { kLoggedIn, kCancelled, kError, kNoResult };

  // The social id the stand-in gives an e-mail address: 15 decimal digits, the same for the same
  // address whatever its letter case.
  static int64_t IdFor(const std::string& email);
  // Why a name and address cannot log in ("" when they can).
  static std::string Validate(const std::string& name, const std::string& email);

  explicit DesktopSocialSdk(engine::EngineContext& engine);
  ~DesktopSocialSdk() override;

  // ---- Scripting ----
  void ScriptInitFailure() { initFails_ = true; }
  void ScriptLogin(LoginOutcome outcome, Identity identity = {}, std::string error = {});
  void ScriptShare(bool shared);

  // ---- ISocialSdk ----
  bool IsInitialized() const override { return initialized_; }
  void Init(InitDelegate onInitComplete, HideDelegate onHideGame) override;
  void ActivateApp() override { ++activations_; }
  bool IsLoggedIn() const override { return identity_.has_value(); }
  void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                std::function<void(const LoginResult* result)> callback) override;
  void API(const std::string& query, HttpMethod method, std::function<void(const GraphResult& result)> callback) override;
  void ShareLink(const std::string& url, const std::string& title,
                 std::function<void(const ShareResult& result)> callback) override;

  // ---- The dialogs' buttons ----
  // Logs in as `name` / `email`; returns why not when they are refused (the dialog stays open).
  std::string SubmitLogin(const std::string& name, const std::string& email);
  void CancelLogin();
  void FinishShare(bool shared);

  // ---- State ----
  const std::optional<Identity>& identity() const { return identity_; }
  const std::vector<std::string>& grantedPermissions() const { return permissions_; }
  int activations() const { return activations_; }
  engine::Node* dialogNode() const { return dialog_.Get(); }

 private:
  struct ScriptedLogin {
    LoginOutcome outcome;
    Identity identity;
    std::string error;
  };

  void Tick();
  void Post(std::function<void()> notice) { outbox_.push_back(std::move(notice)); }
  bool OpenDialog(const char* templatePath);
  void CloseDialog();
  void FinishLogin(LoginOutcome outcome, std::optional<Identity> identity, std::string error);

  engine::EngineContext& engine_;
  engine::FrameLoop::HookId hook_ = 0;
  std::vector<std::function<void()>> outbox_;
  InitDelegate onInitComplete_;
  HideDelegate onHideGame_;
  bool initializing_ = false;
  float initElapsed_ = 0;
  bool initialized_ = false;
  bool initFails_ = false;
  int activations_ = 0;

  std::deque<ScriptedLogin> scriptedLogins_;
  std::deque<bool> scriptedShares_;
  std::function<void(const LoginResult*)> loginCallback_;
  std::function<void(const ShareResult&)> shareCallback_;
  std::vector<std::string> requestedPermissions_;
  std::vector<std::string> permissions_;
  std::optional<Identity> identity_;
  engine::Handle<engine::Node> dialog_;
  int posts_ = 0;
};

}  // namespace pellumo
