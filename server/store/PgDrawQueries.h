// The PostgreSQL queries of the dollar draw and of the slot seeds (the StoreTx operations of the
// same names; PgTx forwards to them).
#pragma once

#include "server/store/StoreRows.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellumo::server {

class PgWork;

namespace pg {

std::optional<DrawPeriodRow> LatestPeriod(PgWork& w, int ticket_id);
std::optional<DrawPeriodRow> LoadPeriod(PgWork& w, int ticket_id, int period);
void InsertPeriod(PgWork& w, const DrawPeriodRow& p);
void SavePeriod(PgWork& w, const DrawPeriodRow& p);
std::vector<DrawPeriodRow> RecentPeriods(PgWork& w, int ticket_id, int limit);
void InsertStake(PgWork& w, const DrawStakeRow& s);
std::vector<DrawStakeRow> Stakes(PgWork& w, int ticket_id, int period);
std::vector<DrawParticipantRow> Participants(PgWork& w, int ticket_id, int period);
std::int64_t StakeTotal(PgWork& w, int ticket_id, int period);
DrawParticipantRow PlayerStake(PgWork& w, int user_id, int ticket_id, int period);
int LatestStakedPeriod(PgWork& w, int user_id, int ticket_id);
int InsertWin(PgWork& w, const DrawWinRow& win);
std::optional<DrawWinRow> LoadWin(PgWork& w, int win_id);
std::optional<DrawWinRow> WinOfPeriod(PgWork& w, int ticket_id, int period);
std::optional<DrawWinRow> OldestOpenWin(PgWork& w, int user_id, int ticket_id);
std::vector<DrawWinRow> RecentWins(PgWork& w, int limit);
int SeenPeriod(PgWork& w, int user_id, int ticket_id);
void SetSeenPeriod(PgWork& w, int user_id, int ticket_id, int period);

std::optional<std::string> LoadSlotSeed(PgWork& w, int user_id, std::int64_t day);
bool InsertSlotSeed(PgWork& w, int user_id, std::int64_t day, std::string_view seed);
std::vector<SlotSeedRow> PastSlotSeeds(PgWork& w, int user_id, std::int64_t before_day, int limit);

}  // namespace pg
}  // namespace pellumo::server
