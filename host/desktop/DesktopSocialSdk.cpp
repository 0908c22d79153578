/*
 * Answers login, profile and share calls locally, with either a scripted outcome or a dialog the
 * player fills in. Results are put in an outbox and delivered by the next Tick, so a caller never
 * gets its callback from inside its own call. A stored callback marks a login or a share as under
 * way, and a second one of the same kind is refused until it is cleared. Login and share use the
 * same dialog handle. A successful login stores the identity that API and the share post ids later
 * read.
 */
#include "host/desktop/DesktopSocialSdk.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/boot/Debug.h"
#include "engine/services/RandomSource.h"
#include "host/desktop/HostLayer.h"
#include "host/desktop/SocialLoginDialog.h"
#include "host/desktop/SocialShareDialog.h"

namespace pellumo {

namespace {

constexpr const char* kLoginTemplate = "Host/SocialLogin";
constexpr const char* kShareTemplate = "Host/SocialShare";

// The casts to unsigned char are needed because isspace is undefined for negative values. For text
// that is all whitespace, first ends up past last, and the result is empty.
std::string Trimmed(const std::string& s) {
  const auto first = std::find_if_not(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
  const auto last = std::find_if_not(s.rbegin(), s.rend(), [](unsigned char c) { return std::isspace(c); }).base();
  return first < last ? std::string(first, last) : std::string();
}

// Four numbers of at most 2^30, zero-padded to 8 hex digits each, make 32 characters; the 33rd
// byte is the terminator.
std::string SessionToken() {
  auto& random = engine::RandomSource::Default();
  char text[33];
  std::snprintf(text, sizeof text, "%08x%08x%08x%08x", static_cast<unsigned>(random.Int(0, 1 << 30)),
                static_cast<unsigned>(random.Int(0, 1 << 30)), static_cast<unsigned>(random.Int(0, 1 << 30)),
                static_cast<unsigned>(random.Int(0, 1 << 30)));
  return text;
}

}  // namespace

// The same address gives the same id on every run, whatever its letter case or surrounding spaces.
// The remainder is at most 899999999999999, so ids run from 100000000000000 to 999999999999999:
// always 15 digits and never 0, which FinishLogin takes to mean that no id was given.
int64_t DesktopSocialSdk::IdFor(const std::string& email) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : Trimmed(email)) {
    hash ^= static_cast<unsigned char>(std::tolower(c));
    hash *= 1099511628211ull;
  }
  return 100000000000000 + static_cast<int64_t>(hash % 900000000000000ull);
}

// Returns the message to show, or an empty string when both values are acceptable.
std::string DesktopSocialSdk::Validate(const std::string& name, const std::string& email) {
  if (Trimmed(name).empty()) return "Please enter your name.";
  const std::string address = Trimmed(email);
  const size_t at = address.find('@');
  // The domain check runs only once a single '@' with text before it has been found. It accepts
  // "b.c" and rejects "b", ".c" and "b."; back() is reached only after a dot was found, so the
  // domain is not empty there.
  const bool ok = at != std::string::npos && at > 0 && address.find('@', at + 1) == std::string::npos &&
                  address.find(' ') == std::string::npos && [&] {
                    const std::string domain = address.substr(at + 1);
                    const size_t dot = domain.find('.');
                    return dot != std::string::npos && dot > 0 && domain.back() != '.';
                  }();
  return ok ? "" : "Please enter a valid e-mail address.";
}

DesktopSocialSdk::DesktopSocialSdk(engine::EngineContext& engine) : engine_(engine) {
  hook_ = engine_.loop().Add(engine::FrameStage::kServices, [this] { Tick(); });
}

// The hook captures this, so it must not outlive the object.
DesktopSocialSdk::~DesktopSocialSdk() { engine_.loop().Remove(hook_); }

// Scripted logins are used in order, one per login call, and no dialog opens for them.
void DesktopSocialSdk::ScriptLogin(LoginOutcome outcome, Identity identity, std::string error) {
  scriptedLogins_.push_back({outcome, std::move(identity), std::move(error)});
}

void DesktopSocialSdk::ScriptShare(bool shared) { scriptedShares_.push_back(shared); }

// The new delegates replace the old ones at once. After a successful start the completion is
// simply posted again; otherwise the wait begins from zero, also when one was already running or
// the last one failed.
void DesktopSocialSdk::Init(InitDelegate onInitComplete, HideDelegate onHideGame) {
  onInitComplete_ = std::move(onInitComplete);
  onHideGame_ = std::move(onHideGame);
  if (initialized_) {
    Post([this] {
      if (onInitComplete_) onInitComplete_();
    });
    return;
  }
  initializing_ = true;
  initElapsed_ = 0;
}

void DesktopSocialSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                std::function<void(const LoginResult* result)> callback) {
  // The refusal goes to the second caller's own callback; the login under way keeps its callback
  // and its dialog.
  if (loginCallback_) {
    Post([callback] {
      LoginResult busy;
      busy.error = "A login is already under way.";
      if (callback) callback(&busy);
    });
    return;
  }
  // Stored before any outcome is known, because FinishLogin takes the callback from here, even
  // when it is called a few lines below.
  loginCallback_ = std::move(callback);
  requestedPermissions_ = permissions;
  if (!scriptedLogins_.empty()) {
    ScriptedLogin next = std::move(scriptedLogins_.front());
    scriptedLogins_.pop_front();
    std::optional<Identity> identity;
    if (next.outcome == LoginOutcome::kLoggedIn) identity = std::move(next.identity);
    FinishLogin(next.outcome, std::move(identity), std::move(next.error));
    return;
  }
  if (!OpenDialog(kLoginTemplate)) {
    FinishLogin(LoginOutcome::kError, std::nullopt, "The login dialog could not be shown.");
    return;
  }
  if (auto* dialog = dialog_->GetComponent<SocialLoginDialog>()) dialog->Bind(this);
}

// On a problem the text goes back to the dialog and the login stays under way, so the player can
// correct the entry. An empty return means the login has finished and its dialog is closed.
std::string DesktopSocialSdk::SubmitLogin(const std::string& name, const std::string& email) {
  if (!loginCallback_) return "No login is under way.";
  std::string problem = Validate(name, email);
  if (!problem.empty()) return problem;
  Identity identity;
  identity.name = Trimmed(name);
  identity.email = Trimmed(email);
  identity.id = IdFor(identity.email);
  FinishLogin(LoginOutcome::kLoggedIn, std::move(identity), {});
  return "";
}

void DesktopSocialSdk::CancelLogin() {
  if (loginCallback_) FinishLogin(LoginOutcome::kCancelled, std::nullopt, {});
}

// Every accepted login ends here, whether scripted, submitted, cancelled or failed. Closing the
// dialog first queues the onHideGame_(true) notice ahead of the login result.
void DesktopSocialSdk::FinishLogin(LoginOutcome outcome, std::optional<Identity> identity, std::string error) {
  CloseDialog();
  auto callback = std::move(loginCallback_);
  // A moved-from std::function has no guaranteed state, so it is cleared explicitly; otherwise the
  // next login could be refused as already under way.
  loginCallback_ = nullptr;
  // This outcome is passed on as a null result, so callbacks must test the pointer.
  if (outcome == LoginOutcome::kNoResult) {
    Post([callback] {
      if (callback) callback(nullptr);
    });
    return;
  }
  LoginResult result;
  if (outcome == LoginOutcome::kLoggedIn && identity) {
    // A scripted identity may leave its id at 0 and gets the one its address would give.
    if (identity->id == 0) identity->id = IdFor(identity->email);
    // Only a successful login writes these; after a cancelled or failed one the earlier identity
    // and permissions remain.
    identity_ = std::move(identity);
    permissions_ = requestedPermissions_;
    result.isLoggedIn = true;
    result.userId = std::to_string(identity_->id);
    result.accessToken = SessionToken();
  } else if (outcome == LoginOutcome::kCancelled) {
    result.cancelled = true;
  } else {
    result.error = error.empty() ? "The login failed." : std::move(error);
  }
  // The result is captured by value because this function has returned by then. The pointer is
  // good only during the callback.
  Post([callback, result] {
    if (callback) callback(&result);
  });
}

// The answer is worked out now, from the identity of this moment, and delivered by the next Tick.
// Errors come through the same callback.
void DesktopSocialSdk::API(const std::string& query, HttpMethod method,
                           std::function<void(const GraphResult& result)> callback) {
  GraphResult result;
  const size_t question = query.find('?');
  const std::string path = query.substr(0, question);
  if (method != HttpMethod::kGet || path != "me") {
    result.error = "Only a GET of \"me\" is answered here.";
  } else if (!identity_) {
    result.error = "Log in before asking for the profile.";
  } else {
    std::vector<std::string> fields = {"id", "name"};  // the default fields
    const std::string prefix = "fields=";
    // The list is honoured only directly after the '?'. In "me?fields=id,email" the '?' is at 2,
    // the prefix is compared from 3 and the list starts at 10, giving id and email. With other
    // parameters the default fields stand.
    if (question != std::string::npos && query.compare(question + 1, prefix.size(), prefix) == 0) {
      fields.clear();
      std::istringstream list(query.substr(question + 1 + prefix.size()));
      for (std::string field; std::getline(list, field, ',');) fields.push_back(field);
    }
    nlohmann::ordered_json answer = nlohmann::ordered_json::object();
    // Fields appear in the order asked for. Unknown names, and a picture without an address, are
    // left out without an error.
    for (const std::string& field : fields) {
      if (field == "id") answer["id"] = std::to_string(identity_->id);
      if (field == "name") answer["name"] = identity_->name;
      if (field == "email") answer["email"] = identity_->email;
      if (field == "picture" && !identity_->pictureUrl.empty()) {
        answer["picture"] = {{"data", {{"url", identity_->pictureUrl}}}};
      }
    }
    result.rawResult = answer.dump();
  }
  Post([callback, result] {
    if (callback) callback(result);
  });
}

// Follows the same course as a login: refuse if busy, then use a scripted outcome, then open the
// dialog.
void DesktopSocialSdk::ShareLink(const std::string& url, const std::string& title,
                                 std::function<void(const ShareResult& result)> callback) {
  if (shareCallback_) {
    Post([callback] {
      ShareResult busy;
      busy.error = "A share is already under way.";
      if (callback) callback(busy);
    });
    return;
  }
  shareCallback_ = std::move(callback);
  if (!scriptedShares_.empty()) {
    const bool shared = scriptedShares_.front();
    scriptedShares_.pop_front();
    FinishShare(shared);
    return;
  }
  if (!OpenDialog(kShareTemplate)) {
    // FinishShare can only report shared or cancelled, so this failure is delivered directly with
    // its error text.
    auto done = std::move(shareCallback_);
    shareCallback_ = nullptr;
    Post([done] {
      ShareResult failed;
      failed.error = "The share dialog could not be shown.";
      if (done) done(failed);
    });
    return;
  }
  if (auto* dialog = dialog_->GetComponent<SocialShareDialog>()) dialog->Bind(this, url, title);
}

// Without a share under way this does nothing, so a repeated call reports nothing twice.
void DesktopSocialSdk::FinishShare(bool shared) {
  if (!shareCallback_) return;
  CloseDialog();
  auto callback = std::move(shareCallback_);
  shareCallback_ = nullptr;
  ShareResult result;
  if (shared) {
    // The number after the underscore counts this object's successful shares; the first one made
    // without a login is "0_1".
    result.postId = std::to_string(identity_ ? identity_->id : 0) + "_" + std::to_string(++posts_);
  } else {
    result.cancelled = true;
  }
  Post([callback, result] {
    if (callback) callback(result);
  });
}

// Any dialog still open is closed first, since there is one handle. The game is told false when a
// dialog appears and true when it goes.
bool DesktopSocialSdk::OpenDialog(const char* templatePath) {
  CloseDialog();
  auto opened = HostLayer::Open(templatePath, HostLayer::FullScreen());
  if (!opened) {
    Debug::LogError("DesktopSocialSdk>>>>>> " + opened.error().message);
    return false;
  }
  dialog_ = opened.value();
  Post([this] {
    if (onHideGame_) onHideGame_(false);
  });
  return true;
}

// With no live dialog there is no notice either, so scripted outcomes do not signal the game.
void DesktopSocialSdk::CloseDialog() {
  engine::Node* node = dialog_.Get();
  if (!node) return;
  node->Destroy();
  dialog_.Reset();
  Post([this] {
    if (onHideGame_) onHideGame_(true);
  });
}

void DesktopSocialSdk::Tick() {
  std::vector<std::function<void()>> due;
  // Notices posted while these run go into the emptied outbox and wait for the next Tick.
  due.swap(outbox_);
  for (auto& notice : due) notice();
  if (initializing_) {
    initElapsed_ += engine_.time().unscaledDeltaTime;
    if (initElapsed_ >= kInitSeconds) {
      initializing_ = false;
      initialized_ = !initFails_;
      // The delegate is called after a failed start too and receives no outcome; initialized_
      // holds the difference.
      if (onInitComplete_) onInitComplete_();
    }
  }
}

}  // namespace pellumo
