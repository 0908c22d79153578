/*
 * Works out calendar days, energy, gift boxes and sign-in state from a player's row and the time
 * the caller passes in; nothing here reads a clock. Energy and gift progress are brought up to
 * date lazily, so Regenerate and RollGiftDay must run before those fields are used. SignWeek lays
 * out the week from SignCalendar's result.
 */
#include "server/rules/PlayerRules.h"

#include <algorithm>
#include <climits>

namespace pellumo::server {

std::int64_t DayNumber(std::int64_t now, int offset_minutes) {
  const std::int64_t shifted = now + static_cast<std::int64_t>(offset_minutes) * 60;
  std::int64_t day = shifted / 86400;
  // Division truncates toward zero: a shifted time of -1 gives 0, and the decrement makes it day
  // -1.
  if (shifted % 86400 < 0) --day;  // floor for times before 1970
  return day;
}

std::int64_t SecondsToNextDay(std::int64_t now, int offset_minutes) {
  // The day's start is shifted back to UTC: with offset 480 and now 0, the next day starts at
  // 57600, 16:00 UTC.
  const std::int64_t nextDayStart = (DayNumber(now, offset_minutes) + 1) * 86400 - static_cast<std::int64_t>(offset_minutes) * 60;
  return nextDayStart - now;
}

int SaturatingAdd(int balance, long long amount) {
  const long long sum = static_cast<long long>(balance) + amount;
  return static_cast<int>(std::clamp<long long>(sum, 0, INT_MAX));
}

void EnergyRule::Regenerate(PlayerRow& p, std::int64_t now) const {
  if (p.energy >= s_.max_energy) return;
  if (now < p.energy_ts) {  // the clock went back: count from now
    p.energy_ts = now;
    return;
  }
  const std::int64_t points = (now - p.energy_ts) / s_.regen_seconds;
  if (points <= 0) return;
  if (points >= s_.max_energy - p.energy) {
    p.energy = s_.max_energy;
    p.energy_ts = now;
  } else {
    p.energy += static_cast<int>(points);
    // Only whole intervals are used up: at 300 s per point, 700 s add 2 points and move energy_ts
    // by 600, leaving 100 s towards the next.
    p.energy_ts += points * s_.regen_seconds;
  }
}

void EnergyRule::Spend(PlayerRow& p, int amount, std::int64_t now) const {
  const bool wasFull = p.energy >= s_.max_energy;
  p.energy = std::max(0, p.energy - amount);
  // energy_ts may be stale while full, so counting starts at the spend that drops below the cap; a
  // spend from below keeps its partial interval.
  if (wasFull && p.energy < s_.max_energy) p.energy_ts = now;
}

void EnergyRule::Add(PlayerRow& p, int amount, std::int64_t now) const {
  p.energy = SaturatingAdd(p.energy, amount);
  if (p.energy >= s_.max_energy) p.energy_ts = now;
}

wire::Energy EnergyRule::View(const PlayerRow& p, std::int64_t now) const {
  wire::Energy e;
  e.energy = p.energy;
  e.max_energy = s_.max_energy;
  if (p.energy >= s_.max_energy) {
    e.cd = -1;
  } else {
    const std::int64_t elapsed = std::max<std::int64_t>(0, now - p.energy_ts);
    e.cd = static_cast<int>(std::max<std::int64_t>(1, s_.regen_seconds - elapsed % s_.regen_seconds));
  }
  return e;
}

void RollGiftDay(PlayerRow& p, std::int64_t today) {
  if (p.gift_day == today) return;
  p.gift_day = today;
  p.gift_progress = 0;
  p.gift_opened = 0;
}

std::vector<int> GiftStatus(const PlayerRow& p, const std::vector<int>& thresholds) {
  std::vector<int> status;
  for (std::size_t i = 0; i < thresholds.size(); ++i) {
    // Bit i stands for box i and is tested first, so an opened box stays 2 whatever the progress.
    if (p.gift_opened & (1 << i))
      status.push_back(2);
    else if (p.gift_progress >= thresholds[i])
      status.push_back(1);
    else
      status.push_back(0);
  }
  return status;
}

SignState SignCalendar(const PlayerRow& p, std::int64_t today, bool reset_on_miss) {
  SignState state;
  if (p.sign_date == today) {
    state.signed_today = true;
    state.today_cycle_day = std::clamp(p.sign_day, 1, 7);
    return state;
  }
  const bool continues = p.sign_date >= 0 && p.sign_date < today && (p.sign_date == today - 1 || !reset_on_miss);
  // Day 3 leads to 4 and day 7 wraps to 1; a negative or future sign_date starts at day 1.
  state.today_cycle_day = continues ? p.sign_day % 7 + 1 : 1;
  return state;
}

std::vector<wire::SignData> SignWeek(const SignState& state, const SignSettings& settings) {
  std::vector<wire::SignData> week;
  for (int day = 1; day <= static_cast<int>(settings.days.size()); ++day) {
    const SignDay& d = settings.days[static_cast<std::size_t>(day - 1)];
    wire::SignData item;
    item.ad_mutiple = d.ad_mutiple;
    item.reward = d.reward;
    // Coins decide the type when a day gives both: the default sixth day, 200 coins and 3
    // lanterns, gets 1.
    item.reward_type = d.reward > 0 ? 1 : 2;
    item.prop = d.prop;
    item.day = day;
    if (day < state.today_cycle_day || (day == state.today_cycle_day && state.signed_today))
      item.status = 2;
    else if (day == state.today_cycle_day)
      item.status = 1;
    else
      item.status = 0;
    week.push_back(item);
  }
  return week;
}

}  // namespace pellumo::server
