/*
 * Works out draw times in shifted seconds: the day offset is added to Unix time, the arithmetic is
 * done on that local clock, and the offset is taken off again or the result is formatted as if it
 * were UTC. The other functions turn round lengths and stakes into what players see.
 */
#include "server/rules/DrawRules.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace pellumo::server {

std::int64_t DrawAtFor(const DrawTicketSettings& ticket, int day_offset_minutes, std::int64_t opened_at) {
  const std::int64_t shift = static_cast<std::int64_t>(day_offset_minutes) * 60;
  const std::int64_t round = ticket.round_seconds;
  const std::int64_t phase = ticket.draw_at_seconds % round;
  const std::int64_t local = opened_at + shift;
  // The first aligned moment after `local` (floor division, for times before the phase too).
  std::int64_t steps = (local - phase) / round;
  // Division in C++ rounds toward zero. For a daily draw at 72000 and a local time of 3600, steps
  // would stay 0 and the draw would land a day late; -1 gives 72000.
  if ((local - phase) % round < 0) --steps;
  std::int64_t draw = phase + (steps + 1) * round;
  const std::int64_t waiting = round - ticket.staking_seconds;
  // With a 3600 s round and 3300 s of staking, a period opened at 10600 has missed the 10500
  // closing of the 10800 draw, so it takes 14400.
  if (draw - waiting <= local) draw += round;
  return draw - shift;
}

std::string RoundText(int round_seconds) {
  struct Unit {
    int seconds;
    const char* name;
  };
  static constexpr Unit kUnits[] = {{86400, "day"}, {3600, "hour"}, {60, "minute"}, {1, "second"}};
  for (const Unit& unit : kUnits) {
    // The largest unit that divides evenly wins: 5400 is no whole number of hours and becomes "90
    // minutes".
    if (round_seconds % unit.seconds != 0) continue;
    const int count = round_seconds / unit.seconds;
    return count == 1 ? std::string(unit.name) : std::to_string(count) + " " + unit.name + "s";
  }
  return std::to_string(round_seconds) + " seconds";
}

int ChancePerMille(std::int64_t own_coins, std::int64_t stakes_total, std::int64_t house_weight) {
  if (own_coins <= 0) return 0;
  const std::int64_t total = stakes_total + house_weight;
  if (total <= 0) return 0;
  const std::int64_t share = own_coins * 1000 / total;
  return static_cast<int>(std::clamp<std::int64_t>(share, 1, 1000));
}

std::string DrawTimeText(std::int64_t unix_seconds, int day_offset_minutes) {
  const std::time_t local = static_cast<std::time_t>(unix_seconds + static_cast<std::int64_t>(day_offset_minutes) * 60);
  std::tm parts{};
  ::gmtime_r(&local, &parts);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                parts.tm_hour, parts.tm_min);
  return text;
}

}  // namespace pellumo::server
