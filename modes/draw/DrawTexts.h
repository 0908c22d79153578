#pragma once

#include <string>

namespace pellumo {

// The texts and looks the draw screens compute from a ticket's numbers.
namespace DrawTexts {

// "Drawing in: " + HH:MM:SS of max(cd, 0) up to 86400 s (so a full day shows 24:00:00), and
// "Drawing in: " + days + ":" + HH:MM:SS of the rest above it.
std::string Countdown(int cd);

// A chance in per mille as a percentage with at most one decimal: 125 "12.5%", 300 "30%".
std::string Chance(int probably);
// The chance's word: "(No)" at 0 or below, "(Low)" below 100, "(Mid)" below 300, "(High)" above.
std::string ChanceLevel(int probably);

// "Win " + unit + prize, and "Get " + unit + prize.
std::string Win(const std::string& unit, int prize);
std::string Get(const std::string& unit, int prize);

// The promotional tag of an icon_type: whether it changes the tag at all (types outside 0 to 6
// leave it as it was), whether it shows, its text, picture and whether the hot mark shows.
struct Tag {
  bool known = false;
  bool shown = false;
  const char* text = "";
  const char* picture = "";
  bool hot = false;
};
Tag TagOf(int iconType);

}  // namespace DrawTexts
}  // namespace pellumo
