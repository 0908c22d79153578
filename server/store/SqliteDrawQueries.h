// The SQLite queries of the dollar draw and of the slot seeds (the StoreTx operations of the same
// names; SqliteTx forwards to them).
#pragma once

#include "server/store/StoreRows.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellumo::server {

// Declares the functions that read and write draw periods, stakes, wins, seen marks and slot
// seeds. SqliteTx calls them with the connection of its open transaction, so what they write lasts
// only once that transaction commits. Connections switch foreign keys on, so a period must be
// inserted before the stakes and wins that refer to it.
class SqliteConnection;

namespace draw_sql {

std::optional<DrawPeriodRow> LatestPeriod(SqliteConnection& c, int ticket_id);
std::optional<DrawPeriodRow> LoadPeriod(SqliteConnection& c, int ticket_id, int period);
void InsertPeriod(SqliteConnection& c, const DrawPeriodRow& p);
void SavePeriod(SqliteConnection& c, const DrawPeriodRow& p);
std::vector<DrawPeriodRow> RecentPeriods(SqliteConnection& c, int ticket_id, int limit);
// The schema refuses a stake of zero or fewer coins, and lets one player hold several stake rows
// in the same period.
void InsertStake(SqliteConnection& c, const DrawStakeRow& s);
std::vector<DrawStakeRow> Stakes(SqliteConnection& c, int ticket_id, int period);
std::vector<DrawParticipantRow> Participants(SqliteConnection& c, int ticket_id, int period);
std::int64_t StakeTotal(SqliteConnection& c, int ticket_id, int period);
DrawParticipantRow PlayerStake(SqliteConnection& c, int user_id, int ticket_id, int period);
int LatestStakedPeriod(SqliteConnection& c, int user_id, int ticket_id);
int InsertWin(SqliteConnection& c, const DrawWinRow& w);
std::optional<DrawWinRow> LoadWin(SqliteConnection& c, int win_id);
// The schema's UNIQUE (ticket_id, period) leaves at most one win per period, hence a single
// optional row.
std::optional<DrawWinRow> WinOfPeriod(SqliteConnection& c, int ticket_id, int period);
std::optional<DrawWinRow> OldestOpenWin(SqliteConnection& c, int user_id, int ticket_id);
std::vector<DrawWinRow> RecentWins(SqliteConnection& c, int limit);
int SeenPeriod(SqliteConnection& c, int user_id, int ticket_id);
void SetSeenPeriod(SqliteConnection& c, int user_id, int ticket_id, int period);

std::optional<std::string> LoadSlotSeed(SqliteConnection& c, int user_id, std::int64_t day);
// The table's key is the player and the day, so there is room for one seed per player and day.
bool InsertSlotSeed(SqliteConnection& c, int user_id, std::int64_t day, std::string_view seed);
std::vector<SlotSeedRow> PastSlotSeeds(SqliteConnection& c, int user_id, std::int64_t before_day, int limit);

}  // namespace draw_sql
}  // namespace pellumo::server
