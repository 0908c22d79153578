/*
 * Starts the social SDK, pauses the game under its screens and passes shares on to it. InitSDK
 * leaves activation to OnInitComplete, which asks the SDK's state again because completion alone
 * does not prove success.
 */
#include "host/SocialSdk.h"

#include "core/panels/ModuleManager.h"
#include "core/boot/SingletonInstance.h"
#include "engine/runtime/Engine.h"

namespace pellumo {

SocialSdk& SocialSdk::Instance() { return SingletonInstance<SocialSdk>::Instance(); }

void SocialSdk::InitSDK() {
  if (!sdk_) return;
  if (sdk_->IsInitialized()) {
    sdk_->ActivateApp();
    return;
  }
  sdk_->Init([this] { OnInitComplete(); }, [](bool isGameShown) { OnHideGame(isGameShown); });
}

void SocialSdk::OnInitComplete() {
  if (sdk_ && sdk_->IsInitialized()) {
    sdk_->ActivateApp();
    return;
  }
  ModuleManager::Instance().Show(ModuleType::AlertPanel, std::string(kInitFailedAlert));
}

void SocialSdk::OnHideGame(bool isGameShown) {
  // With no engine running there is no clock to stop, and the notice is dropped.
  if (engine::Engine* engine = engine::Engine::TryGet()) engine->time().timeScale = isGameShown ? 1.0f : 0.0f;
}

void SocialSdk::ShareLink(const std::string& url, const std::string& title, std::function<void(bool shared)> done) {
  if (!sdk_) {
    if (done) done(false);
    return;
  }
  sdk_->ShareLink(url, title, [done = std::move(done)](const ISocialSdk::ShareResult& result) {
    // No error and no cancel is not enough: an empty postId still reports false.
    if (done) done(result.error.empty() && !result.cancelled && !result.postId.empty());
  });
}

}  // namespace pellumo
