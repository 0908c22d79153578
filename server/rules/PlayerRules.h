// Rules on a player's row that several commands share: the server calendar, energy
// regeneration, the daily gift boxes, the sign-in calendar, and the ConfigData view.
#pragma once

#include "protocol/wire/AccountRecords.h"
#include "protocol/wire/SignRecords.h"
#include "server/rules/GameConfig.h"
#include "server/store/StoreRows.h"

#include <cstdint>

namespace pellumo::server {

// The server's day number of `now` (days since 1970-01-01 at 00:00 UTC plus the configured offset).
std::int64_t DayNumber(std::int64_t now, int offset_minutes);
// Seconds from `now` to the start of the next day (1 to 86400).
std::int64_t SecondsToNextDay(std::int64_t now, int offset_minutes);

// Energy: one point per regen_seconds while below max_energy, counted from energy_ts.
class EnergyRule {
 public:
  explicit EnergyRule(const EnergySettings& settings) : s_(settings) {}
  // Adds the points regenerated up to `now` (call after loading a row, before using energy).
  void Regenerate(PlayerRow& p, std::int64_t now) const;
  // Removes `amount`; the caller has checked that the player has it.
  void Spend(PlayerRow& p, int amount, std::int64_t now) const;
  // Adds bought or won points; they may go above the cap.
  void Add(PlayerRow& p, int amount, std::int64_t now) const;
  // The Energy record; cd is the seconds to the next point, -1 at or above the cap.
  wire::Energy View(const PlayerRow& p, std::int64_t now) const;

 private:
  const EnergySettings& s_;
};

// Gift progress counts right quiz answers of the current day; box i is READY once the progress
// reaches giftConfig[i] and OPEN once its free spin is used.
void RollGiftDay(PlayerRow& p, std::int64_t today);
std::vector<int> GiftStatus(const PlayerRow& p, const std::vector<int>& thresholds);

// The seven-day sign-in calendar.
struct SignState {
  bool signed_today = false;
  int today_cycle_day = 1;  // the day that can be (or was) signed today
};
SignState SignCalendar(const PlayerRow& p, std::int64_t today, bool reset_on_miss);
std::vector<wire::SignData> SignWeek(const SignState& state, const SignSettings& settings);

// Adds without overflowing a 32-bit balance.
int SaturatingAdd(int balance, long long amount);

}  // namespace pellumo::server
