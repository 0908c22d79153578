// The dollar draw as the answers show it: a ticket as one player sees it, a period's detail, and
// the published proof of a period. Shared by the draw commands and the operator's read view.
#pragma once

#include "protocol/wire/ProofRecords.h"
#include "server/api/Services.h"

#include <cstdint>
#include <optional>

namespace pellumo::server {

// The withdrawal of a won prize that is submitted, approved or paid (a rejected one leaves the
// prize withdrawable again).
std::optional<WithdrawalRow> PrizeWithdrawal(StoreTx& tx, int win_id);

// The ticket settings of `id`, or null when no ticket has it.
const DrawTicketSettings* FindTicket(const GameConfig& config, int id);

// The period a player sees of a ticket: the latest drawn period they staked in and have not
// continued past yet, else the ticket's current period. Null before the ticket's first period.
std::optional<DrawPeriodRow> ViewedPeriod(StoreTx& tx, int user_id, int ticket_id);

// Status of a period at `now` as the client counts it: 0 staking, 1 waiting, 2 drawn.
int StatusAt(const DrawPeriodRow& p, std::int64_t now);

// The ticket as the player sees it (with the commitment of the period shown).
wire::DollarWinItemProved TicketItem(StoreTx& tx, const DrawTicketSettings& ticket,
                                     const DrawPeriodRow& shown, const PlayerRow& player, std::int64_t now);

// The inputs of a period and, once drawn, its seed and result. The seed of a period not drawn
// yet is never given out.
wire::DrawProof PeriodProof(StoreTx& tx, const DrawPeriodRow& p);

// The detail of a period for `user_id`.
wire::DollarWinDetailProved PeriodDetail(StoreTx& tx, const Services& s, const DrawPeriodRow& p, int user_id);

}  // namespace pellumo::server
