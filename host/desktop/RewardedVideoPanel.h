#pragma once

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

class RewardedVideoSimulator;

// The desktop rewarded-video player (template "Host/RewardedVideo"): the promotion playing with a
// progress bar and "Reward in N s", a call-to-action button that counts as a click, and a close
// button. Closing before the end asks first ("Close video?") and holds the video meanwhile.
//
// Template fields (paths in the template): art, headline, tagline, countdown (Text), progress
// (a filled Image), closeButton, ctaButton, ctaLabel, ctaBackground, confirm (a node shown while
// asking), confirmClose, confirmResume (Buttons).
class RewardedVideoPanel : public engine::Component {
 public:
  void Bind(RewardedVideoSimulator* simulator, const AdCreative& creative);

  // The text the countdown shows for `remaining` seconds of video ("Reward in 12 s").
  static std::string CountdownText(float remaining);

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void OnCloseClick();

  RewardedVideoSimulator* simulator_ = nullptr;
  engine::Image* art_ = nullptr;
  engine::Text* headline_ = nullptr;
  engine::Text* tagline_ = nullptr;
  engine::Text* countdown_ = nullptr;
  engine::Image* progress_ = nullptr;
  engine::Button* closeButton_ = nullptr;
  engine::Button* ctaButton_ = nullptr;
  engine::Text* ctaLabel_ = nullptr;
  engine::Image* ctaBackground_ = nullptr;
  engine::Node* confirm_ = nullptr;
  engine::Button* confirmClose_ = nullptr;
  engine::Button* confirmResume_ = nullptr;
};

}  // namespace pellumo
