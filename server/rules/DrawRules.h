// The dollar draw's calendar and numbers: when a ticket's periods close and are drawn, how a
// round is named, the player's chance, and the time texts the draw screens show.
#pragma once

#include "server/rules/GameConfig.h"

#include <cstdint>
#include <string>

namespace pellumo::server {

// The draw of a period opened at `opened_at`: the first draw moment (local time of day
// draw_at_seconds + k * round_seconds) whose staking closes after `opened_at`. Periods open at
// the draw before them, so a period usually lasts one round; one opened late (the server was
// stopped over a draw, or started mid-round past the closing) waits for the next draw moment.
std::int64_t DrawAtFor(const DrawTicketSettings& ticket, int day_offset_minutes, std::int64_t opened_at);

// When staking of the period drawn at `draws_at` closes.
inline std::int64_t ClosesAt(const DrawTicketSettings& ticket, std::int64_t draws_at) {
  return draws_at - (ticket.round_seconds - ticket.staking_seconds);
}

// "hour", "3 hours", "day", "2 days", "30 minutes": what the screens write after "Every ".
std::string RoundText(int round_seconds);

// The player's share of a period's weight, in per mille, rounded down but at least 1 for a
// player who staked (a stake is never shown as no chance at all) and never above 1000.
int ChancePerMille(std::int64_t own_coins, std::int64_t stakes_total, std::int64_t house_weight);

// "2026-03-14 20:00" in the server day's time zone.
std::string DrawTimeText(std::int64_t unix_seconds, int day_offset_minutes);

}  // namespace pellumo::server
