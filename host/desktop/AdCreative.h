#pragma once

#include <array>
#include <span>
#include <string_view>

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace pellumo {

// One advertisement of the desktop host: the game promoting one of its own modes. Texts are
// the ad's copy; pictures are resource paths.
struct AdCreative {
  std::string_view id;        // the mode it promotes: "quiz", "battle", "teaser", "slots", "draw"
  std::string_view headline;  // the mode's name as the ad sells it
  std::string_view tagline;   // one sentence under the headline
  std::string_view shortLine; // the few words a card ad has room for
  std::string_view cta;       // the call-to-action button
  std::string_view art;       // the full-size promotion picture (600 x 440)
  std::string_view icon;      // the small tile of card ads (96 x 96)
  std::string_view accent;    // "#RRGGBB": the ad's button and header colour
  std::array<std::string_view, 3> perks;  // three short selling points
};

// Every creative, in the order the host rotates through them.
std::span<const AdCreative> AdCreatives();

// The creative for the `index`-th ad shown (wraps around).
const AdCreative& CreativeAt(int index);

// The parts of an ad panel that show a creative; any of them may be null.
struct CreativeViews {
  engine::Image* art = nullptr;
  engine::Image* icon = nullptr;
  engine::Text* headline = nullptr;
  engine::Text* tagline = nullptr;
  engine::Text* shortLine = nullptr;
  engine::Text* ctaLabel = nullptr;
  engine::Image* ctaBackground = nullptr;  // tinted with the accent colour
  engine::Image* header = nullptr;         // tinted with the accent colour
  std::array<engine::Text*, 3> perks{};
};

// Puts the creative's pictures, copy and colours into the views.
void ApplyCreative(const AdCreative& creative, const CreativeViews& views);

}  // namespace pellumo
