#pragma once

#include "core/panels/AppModule.h"
#include "engine/base/Signal.h"
#include "engine/routine/Wait.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

namespace pellumo {

class ScrollPage;

// The hub: opens every mode, shows the quiz's energy cost and a count of players online, runs
// the free-coins banner with its cool-down, pays out finished offer-wall missions, opens the
// daily sign-in while one is pending, and plays the hand-over into a quiz game. It stays open
// under every other panel for the rest of the run, except while a session lost with its token
// is rebuilt through the startup screen. When the server's day changes it redraws what the
// day's records say (gift boxes, sign-in, ad limits).
class MainPanel : public AppModule {
 public:
  // 0 idle, 1 a transition is running (the busy-guarded buttons do nothing meanwhile). Back to 0
  // when the enter-quiz routine ends, when the hub shows, and when the quiz screen or the
  // dollar-draw panel (the screens it was raised for) is hidden.
  int status = 0;
  // Seconds before the free-coins banner may be used again; 0 or less: available.
  int64_t bannerRewardCdTime = 0;
  static constexpr float interpolation = 0.05f;

  // The controls, public so the side menu and tests can reach them by name.
  void OnQuizClick();
  void OnBattleClick();
  void OnTeaserClick();
  void OnMailClick();
  void OnSignClick();
  void OnShopClick();
  void OnFreeCoinsClick();
  void OnOfferWallClick();
  void OnDollarDrawClick();
  void OnCashClick();
  void OnRankClick();
  // The energy counter's "+": the energy dialog.
  void OnEnergyPlusClick();

  // Restarts the free-coins countdown at `seconds` (the overlay hides at 0 or below).
  void StartBannerCountdown(int64_t seconds);
  // Recomputes the countdown from the stored cool-down (on show and when the window regains focus).
  void RefreshBannerCountdown();
  bool countdownShown() const;
  const std::string& playerCountText() const { return playerCountText_; }

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;
  void OnUpdate() override;

 private:
  void WireControls();
  void DrawPlayerCount();
  // The quiz's energy cost and the free coins' amount, from the advertising configuration.
  void ShowCosts();
  void OnServerDayChanged();
  void TickBannerCountdown();
  void ShowOfferWallPayout();
  void SetSignImage(bool signedToday);
  void ShowHomeCard();
  void HideHomeCard();
  engine::Routine EnterQuiz();
  engine::Routine Breathe();

  void OnCashOut(const BaseEvent& evt);
  void OnAdReward(const BaseEvent& evt);
  void OnSignReward(const BaseEvent& evt);
  void OnAdDisplaySuccess(const BaseEvent& evt);
  void OnNetworkError(const BaseEvent& evt);
  void OnPanelHidden(const BaseEvent& evt);

  struct Control {
    const char* path;
    void (MainPanel::*handler)();
    engine::Button* button = nullptr;
  };
  std::vector<Control> controls_;

  engine::Text* energyCostText_ = nullptr;
  engine::Text* playersText_ = nullptr;
  engine::Node* mailRedPoint_ = nullptr;
  engine::Image* signIcon_ = nullptr;
  engine::Node* countdownOverlay_ = nullptr;
  engine::Text* countdownText_ = nullptr;
  engine::Text* freeCoinsHint_ = nullptr;
  engine::Node* transition_ = nullptr;
  engine::CanvasGroup* transitionGroup_ = nullptr;
  engine::Node* teaserButton_ = nullptr;
  ScrollPage* pager_ = nullptr;
  std::string playerCountText_;
  bool breathing_ = false;
};

}  // namespace pellumo
