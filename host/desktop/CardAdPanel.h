#pragma once

#include <functional>

#include "engine/scene/Component.h"
#include "host/desktop/AdCreative.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace pellumo {

// A native card advertisement of the desktop host (template "Host/CardAd"): a small white card in
// the bottom card area of the screen with an "Ad" badge, the promoted mode's tile, its name, a
// line of copy and a call-to-action button.
//
// Template fields: icon, ctaBackground (Image), headline, tagline, ctaLabel (Text), ctaButton
// (Button).
class CardAdPanel : public engine::Component {
 public:
  void Show(const AdCreative& creative, std::function<void()> onClick);

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Start() override;

 private:
  engine::Image* icon_ = nullptr;
  engine::Image* ctaBackground_ = nullptr;
  engine::Text* headline_ = nullptr;
  engine::Text* tagline_ = nullptr;
  engine::Text* ctaLabel_ = nullptr;
  engine::Button* ctaButton_ = nullptr;
  std::function<void()> onClick_;
};

}  // namespace pellumo
