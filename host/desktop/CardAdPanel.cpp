/*
 * Fills a card ad from a creative and moves it into its slot. The button looks up onClick_ when it
 * is pressed, so Show may run before or after Start.
 */
#include "host/desktop/CardAdPanel.h"

#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"

namespace pellumo {

void CardAdPanel::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("icon", icon_);
  reader.ReadRef("ctaBackground", ctaBackground_);
  reader.ReadRef("headline", headline_);
  reader.ReadRef("tagline", tagline_);
  reader.ReadRef("ctaLabel", ctaLabel_);
  reader.ReadRef("ctaButton", ctaButton_);
}

void CardAdPanel::Show(const AdCreative& creative, std::function<void()> onClick) {
  onClick_ = std::move(onClick);
  // The card's tagline text takes the creative's shortLine, not its longer tagline. Views not
  // named here stay null, and ApplyCreative skips them.
  ApplyCreative(creative, {.icon = icon_,
                           .headline = headline_,
                           .shortLine = tagline_,
                           .ctaLabel = ctaLabel_,
                           .ctaBackground = ctaBackground_});
}

void CardAdPanel::Start() {
  if (ctaButton_) {
    ctaButton_->onClick.Add([this] {
      if (onClick_) onClick_();
    });
  }
  // The card slides up into its slot on real time (it may arrive while the game's clock stands).
  engine::Node* card = node();
  // The home position is read before the card is moved; a home y of 20 starts the slide at -240.
  const engine::Vec2 home = card->anchoredPosition();
  card->SetAnchoredPosition({home.x, home.y - 260});
  engine::tween::Move(card, home, 0.35f).SetEase(engine::Ease::kOutCubic).SetUnscaled();
}

}  // namespace pellumo
