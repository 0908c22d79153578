/*
 * Asks whether to skip the current level for a price in lanterns, and passes the request on only
 * when the player can pay. The price comes from the ad banner config both when the dialog is shown
 * and when skip is tapped. The skip itself is left to the controller's PassLevel.
 */
#include "modes/teaser/TeaserPassPanel.h"

#include <string>

#include "core/panels/ModuleManager.h"
#include "engine/render/Text.h"
#include "engine/widgets/Button.h"
#include "modes/teaser/TeaserController.h"
#include "protocol/HttpManager.h"

namespace pellumo {
namespace {

// Without the config the price is 0.
int PassSpend() {
  const wire::AdBannerConfig* ads = HttpManager::Instance().AdBannerConfig();
  return ads ? ads->teaserPassSpend : 0;
}

}  // namespace

std::string TeaserPassPanel::ContentText(int spend) {
  return "Skip the challenge will consume " + std::to_string(spend) + " tips, skip or not?";
}

void TeaserPassPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  closeBtn_ = Part<engine::Button>("baseUI/closeBtn");
  skipBtn_ = Part<engine::Button>("baseUI/skipBtn");
  title_ = Part<engine::Text>("baseUI/title");
  content_ = Part<engine::Text>("baseUI/content");
}

void TeaserPassPanel::OnShow() {
  AppModule::OnShow();
  // Read once, so both texts show the same price: 5 gives "x5" and "consume 5 tips".
  const int spend = PassSpend();
  if (title_) title_->SetText("x" + std::to_string(spend));
  if (content_) content_->SetText(ContentText(spend));
  listeners.OnClick(closeBtn_, [this] { Hide(); });
  listeners.OnClick(skipBtn_, [this] { OnSkipClick(); });
}

void TeaserPassPanel::OnSkipClick() {
  const wire::ConfigData* config = HttpManager::Instance().ConfigData();
  // A missing player config counts as unable to pay. With a price of 5, a prop of 5 is enough and
  // 4 leads to the alert.
  if (config && config->prop >= PassSpend()) {
    TeaserController::Instance().PassLevel();
    return;
  }
  Hide();
  ModuleManager::Instance().Show(ModuleType::LanternAlertPanel);
}

}  // namespace pellumo
