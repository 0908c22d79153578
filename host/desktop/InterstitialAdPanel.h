#pragma once

#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "host/desktop/AdCreative.h"

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

namespace pellumo {

// A full-screen advertisement of the desktop host (template "Host/InterstitialAd"): the caption
// "Advertisement", a creative promoting one of the game's modes, and a way out.
//   interstitial: a countdown ring; the close button appears when it runs out;
//   splash: a "Skip" button counting down; the ad closes by itself when it reaches 0.
// Time is real time, so the ad counts down while the game's clock stands still.
//
// Template fields: caption, countdown (Text), countdownRing (filled Image), closeButton,
// skipButton (Button), skipLabel (Text), art, header, ctaBackground (Image), headline, tagline,
// ctaLabel, perk1, perk2, perk3 (Text), ctaButton (Button).
class InterstitialAdPanel : public engine::Component {
 public:
  enum class Style { kInterstitial, kSplash };
  // Called once when the ad ends: true when the viewer took the call to action.
  using Closed = std::function<void(bool clicked)>;

  struct Options {
    Style style = Style::kInterstitial;
    int countdownSeconds = 5;
    float autoCloseSeconds = -1;  // interstitial: seconds after the close button appeared; < 0 never
  };

  void Begin(const AdCreative& creative, const Options& options, Closed onClosed);
  // Ends the ad as its close (or skip) button does.
  void Close(bool clicked);

  bool closeButtonShown() const;
  float secondsLeft() const;
  // The skip button's label for `remaining` seconds ("Skip 3").
  static std::string SkipText(float remaining);

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void Refresh();

  engine::Text* caption_ = nullptr;
  engine::Text* countdown_ = nullptr;
  engine::Image* countdownRing_ = nullptr;
  engine::Button* closeButton_ = nullptr;
  engine::Button* skipButton_ = nullptr;
  engine::Text* skipLabel_ = nullptr;
  engine::Image* art_ = nullptr;
  engine::Image* header_ = nullptr;
  engine::Image* ctaBackground_ = nullptr;
  engine::Text* headline_ = nullptr;
  engine::Text* tagline_ = nullptr;
  engine::Text* ctaLabel_ = nullptr;
  engine::Text* perk1_ = nullptr;
  engine::Text* perk2_ = nullptr;
  engine::Text* perk3_ = nullptr;
  engine::Button* ctaButton_ = nullptr;

  Options options_;
  Closed onClosed_;
  float elapsed_ = 0;
  bool begun_ = false;
  bool closed_ = false;
};

}  // namespace pellumo
