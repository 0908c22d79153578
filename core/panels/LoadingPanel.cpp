#include "core/panels/LoadingPanel.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"

namespace pellumo {

namespace {
constexpr float kSpinDegreesPerSecond = 300;
}

void LoadingPanel::OnAwake() {
  AppModule::OnAwake();
  spinner_ = node()->Find("LoadingAni/Spinner");
  caption_ = node()->Find("LoadingAni/Text");
}

void LoadingPanel::OnShow() {
  AppModule::OnShow();
  spinning_ = true;
  node()->SetAsLastSibling();
  if (caption_) caption_->SetActive(std::any_cast<bool>(&data) != nullptr);
}

void LoadingPanel::OnHide() {
  AppModule::OnHide();
  spinning_ = false;
}

void LoadingPanel::OnUpdate() {
  // The spinner turns on real time, so it keeps turning while the game's clock is stopped.
  if (spinning_ && spinner_) {
    float dt = engine::Engine::Get().time().unscaledDeltaTime;
    spinner_->SetLocalRotation(spinner_->localRotation() - kSpinDegreesPerSecond * dt);
  }
}

bool LoadingPanel::captionShown() const { return caption_ && caption_->activeSelf(); }

}  // namespace pellumo
