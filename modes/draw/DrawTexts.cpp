/*
 * Formats ticket numbers into display texts and maps tag types to their looks. The functions are
 * pure and share no state; Countdown builds on Clock, which expects seconds that are not negative.
 */
#include "modes/draw/DrawTexts.h"

#include <algorithm>
#include <cstdio>

namespace pellumo::DrawTexts {

namespace {
constexpr int kDay = 86400;

std::string Clock(int seconds) {
  char text[32];
  // Hours are not wrapped at 24, so 86400 gives "24:00:00".
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}
}  // namespace

std::string Countdown(int cd) {
  const int s = std::max(cd, 0);
  if (s <= kDay) return "Drawing in: " + Clock(s);
  // For example, 90061 s is 1 day and 3661 s, giving "Drawing in: 1:01:01:01".
  return "Drawing in: " + std::to_string(s / kDay) + ":" + Clock(s % kDay);
}

std::string Chance(int probably) {
  const int tenths = std::max(probably, 0);  // per mille = tenths of a percent
  std::string text = std::to_string(tenths / 10);
  // The decimal is dropped when zero: 7 gives "0.7%", 1000 gives "100%".
  if (tenths % 10 != 0) text += "." + std::to_string(std::abs(tenths % 10));
  return text + "%";
}

std::string ChanceLevel(int probably) {
  if (probably <= 0) return "(No)";
  // The bounds belong to the upper word: 100 is already "(Mid)" and 300 is "(High)".
  if (probably < 100) return "(Low)";
  if (probably < 300) return "(Mid)";
  return "(High)";
}

std::string Win(const std::string& unit, int prize) { return "Win " + unit + std::to_string(prize); }

std::string Get(const std::string& unit, int prize) { return "Get " + unit + std::to_string(prize); }

Tag TagOf(int iconType) {
  constexpr const char* kRed = "Texture/dollarwin_tip_red";
  constexpr const char* kBlue = "Texture/dollarwin_tip_bule";
  switch (iconType) {
    // Known but not shown, so the caller hides the tag; the default below returns known as false,
    // which leaves its look alone.
    case 0: return {true, false, "", "", false};
    case 1: return {true, true, "Fast", kRed, false};
    case 2: return {true, true, "Hot", kBlue, true};
    case 3: return {true, true, "Pop", kRed, false};
    case 4: return {true, true, "New", kBlue, false};
    case 5: return {true, true, "High", kRed, false};
    case 6: return {true, true, "Top", kBlue, false};
    default: return {};
  }
}

}  // namespace pellumo::DrawTexts
