#include "host/desktop/AdCreative.h"

#include <string>

#include "engine/base/Contrast.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"

namespace pellumo {

namespace {

// Texture/ad_button's face shades from white to 85 % grey; a label's foot stands three quarters
// of the way down, on 89 %.
constexpr float kButtonFoot = 0.888f;
constexpr float kLabelContrast = 4.6f;  // a hair over the 4.5:1 asked of button labels

constexpr AdCreative kCreatives[] = {
    {"quiz", "Quiz Rush", "Answer fast, climb the ladder and stack up coins on every right answer.",
     "Quick questions, real coins.", "Play now", "Texture/ad_promo_quiz", "Texture/icon_quiz", "#2E95F0",
     {"Thousands of questions", "Lantern hints", "Coins every round"}},
    {"battle", "Quiz Battle", "Challenge a real player head to head. Win stars and rise through the ranks.",
     "Beat a real player live.", "Fight now", "Texture/ad_promo_battle", "Texture/icon_battle", "#8A55F0",
     {"Live duels", "Ten rank tiers", "Double-score finish"}},
    {"teaser", "Brain Teasers", "One hundred tricky puzzles that think differently. Can you crack them all?",
     "100 puzzles. Think sideways!", "Try one", "Texture/ad_promo_teaser", "Texture/icon_teaser", "#1FB889",
     {"100 puzzles", "Tap, drag, pinch, shake", "Tips when stuck"}},
    {"slots", "Lucky Slots", "Open a gift box, spin the reels and win coins, lanterns and energy.",
     "Spin free every day.", "Spin now", "Texture/ad_promo_slots", "Texture/slot_symbol_5", "#F2483F",
     {"Free daily spins", "Three gift boxes", "Big coin bags"}},
    {"draw", "Dollar Draw", "Stake a few coins for a shot at the cash prize. A new draw every round.",
     "Coins in, cash prizes out.", "Join now", "Texture/ad_promo_draw", "Texture/icon_cash", "#3DBE1E",
     {"Cash prizes", "Draws all day", "Winners every round"}},
};

}  // namespace

std::span<const AdCreative> AdCreatives() { return kCreatives; }

const AdCreative& CreativeAt(int index) {
  constexpr int n = static_cast<int>(std::size(kCreatives));
  return kCreatives[((index % n) + n) % n];
}

void ApplyCreative(const AdCreative& creative, const CreativeViews& views) {
  engine::Colorf accent;
  const std::string accentText(creative.accent);
  if (!engine::ParseHexColor(accentText.c_str(), accent)) accent = engine::Colorf::White();
  if (views.art) views.art->SetSprite(std::string(creative.art));
  if (views.icon) views.icon->SetSprite(std::string(creative.icon));
  if (views.headline) views.headline->SetText(std::string(creative.headline));
  if (views.tagline) views.tagline->SetText(std::string(creative.tagline));
  if (views.shortLine) views.shortLine->SetText(std::string(creative.shortLine));
  if (views.ctaLabel) {
    views.ctaLabel->SetText(std::string(creative.cta));
    // The label's outline is a deep shade of the accent. On a light accent it is what sets the
    // white letters off, so it is made dark enough to read on the face down to the label's foot;
    // on a dark one the letters read anyway.
    engine::Colorf foot{accent.r * kButtonFoot, accent.g * kButtonFoot, accent.b * kButtonFoot, 1};
    engine::Colorf ink{accent.r * 0.35f, accent.g * 0.35f, accent.b * 0.35f, 1};
    if (engine::ContrastRatio(views.ctaLabel->color(), accent) < 4.5f)
      ink = engine::DeepShade(accent, foot, kLabelContrast);
    views.ctaLabel->SetOutline(ink, views.ctaLabel->outlineWidth());
    views.ctaLabel->SetShadow({ink.r, ink.g, ink.b, 0.5f}, {0, -3}, 1);
  }
  if (views.ctaBackground) views.ctaBackground->SetColor(accent);
  if (views.header) views.header->SetColor(accent);
  for (size_t i = 0; i < views.perks.size(); ++i) {
    if (views.perks[i]) views.perks[i]->SetText(std::string(creative.perks[i]));
  }
}

}  // namespace pellumo
