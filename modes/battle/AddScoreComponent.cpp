/*
 * Makes and animates a short-lived score label. Show builds the node, sets its text, colour and
 * place, and activates it; Start then runs the tweens, and Leave destroys the node.
 */
#include "modes/battle/AddScoreComponent.h"

#include <string>

#include "core/boot/Main.h"
#include "engine/render/Text.h"
#include "engine/routine/Wait.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/template/Templates.h"
#include "engine/tween/Tweening.h"

namespace pellumo {

namespace {
constexpr engine::Colorf kSelfColor{4 / 255.0f, 210 / 255.0f, 218 / 255.0f, 1};   // #04D2DA
constexpr engine::Colorf kOtherColor{255 / 255.0f, 43 / 255.0f, 51 / 255.0f, 1};  // #FF2B33
}  // namespace

AddScoreComponent* AddScoreComponent::Show(bool isSelf, int addScores) {
  Main* main = Main::Instance();
  if (!main || !main->UILayer()) return nullptr;
  auto made = engine::Engine::Get().templates().Instantiate(kTemplate, main->UILayer());
  if (!made) return nullptr;
  engine::Node* node = made.value();
  auto* self = node->AddComponent<AddScoreComponent>();
  // Must be set before Start runs, because the fade there is skipped while text_ is null.
  self->text_ = node->GetComponent<engine::Text>();
  if (self->text_) {
    self->text_->SetText("+" + std::to_string(addScores));
    self->text_->SetColor(isSelf ? kSelfColor : kOtherColor);
  }
  node->SetAnchoredPosition({isSelf ? kSelfX : kOtherX, kStartY});
  node->SetActive(true);
  return self;
}

void AddScoreComponent::Start() {
  engine::Node* self = node();
  // Rises from 330 to 460 between 0.5 s and 1.5 s.
  engine::tween::MoveY(self, kStartY + kRise, 1.0f).SetDelay(0.5f);
  if (text_) engine::tween::Fade(text_, 0, 0.5f).SetDelay(1.0f);
  engine::StartRoutine(this, Leave());
}

engine::Routine AddScoreComponent::Leave() {
  // Matches the end of both tweens (0.5 + 1.0 and 1.0 + 0.5), so longer tweens need a longer wait.
  co_await engine::WaitForSeconds(1.5f);
  node()->Destroy();
}

}  // namespace pellumo
