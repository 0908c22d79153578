#include "server/store/PgDrawQueries.h"

#include "server/store/PgWork.h"

namespace pellumo::server::pg {
namespace {

constexpr const char* kPeriodColumns =
    "ticket_id, period, seed, seed_hash, opened_at, closes_at, draws_at, state, bouns, bouns_unit, house_weight, "
    "total_weight, roll, winner_seq, winner_user_id, digest, drawn_at";

DrawPeriodRow ReadPeriod(const pqxx::row& r) {
  DrawPeriodRow p;
  p.ticket_id = r[0].as<int>();
  p.period = r[1].as<int>();
  p.seed = r[2].as<std::string>();
  p.seed_hash = r[3].as<std::string>();
  p.opened_at = r[4].as<std::int64_t>();
  p.closes_at = r[5].as<std::int64_t>();
  p.draws_at = r[6].as<std::int64_t>();
  p.state = r[7].as<int>();
  p.bouns = r[8].as<int>();
  p.bouns_unit = r[9].as<std::string>();
  p.house_weight = r[10].as<int>();
  p.total_weight = r[11].as<std::int64_t>();
  p.roll = r[12].as<std::int64_t>();
  p.winner_seq = r[13].as<int>();
  p.winner_user_id = r[14].as<int>();
  p.digest = r[15].as<std::string>();
  p.drawn_at = r[16].as<std::int64_t>();
  return p;
}

constexpr const char* kWinColumns = "id, ticket_id, period, user_id, bouns, bouns_unit, won_at";

DrawWinRow ReadWin(const pqxx::row& r) {
  return {r[0].as<int>(), r[1].as<int>(), r[2].as<int>(), r[3].as<int>(), r[4].as<int>(), r[5].as<std::string>(),
          r[6].as<std::int64_t>()};
}

std::optional<DrawPeriodRow> OnePeriod(const pqxx::result& r) {
  if (r.empty()) return std::nullopt;
  return ReadPeriod(r[0]);
}

std::optional<DrawWinRow> OneWin(const pqxx::result& r) {
  if (r.empty()) return std::nullopt;
  return ReadWin(r[0]);
}

}  // namespace

std::optional<DrawPeriodRow> LatestPeriod(PgWork& w, int ticket_id) {
  static const std::string sql = std::string("SELECT ") + kPeriodColumns +
                                 " FROM draw_periods WHERE ticket_id = $1 ORDER BY period DESC LIMIT 1";
  return OnePeriod(w.Run(sql.c_str(), ticket_id));
}

std::optional<DrawPeriodRow> LoadPeriod(PgWork& w, int ticket_id, int period) {
  static const std::string sql =
      std::string("SELECT ") + kPeriodColumns + " FROM draw_periods WHERE ticket_id = $1 AND period = $2";
  return OnePeriod(w.Run(sql.c_str(), ticket_id, period));
}

void InsertPeriod(PgWork& w, const DrawPeriodRow& p) {
  w.Run("INSERT INTO draw_periods (ticket_id, period, seed, seed_hash, opened_at, closes_at, draws_at, state, bouns, "
        "bouns_unit, house_weight) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
        p.ticket_id, p.period, p.seed, p.seed_hash, p.opened_at, p.closes_at, p.draws_at, p.state, p.bouns,
        p.bouns_unit, p.house_weight);
}

void SavePeriod(PgWork& w, const DrawPeriodRow& p) {
  const auto r = w.Run(
      "UPDATE draw_periods SET state = $1, total_weight = $2, roll = $3, winner_seq = $4, winner_user_id = $5, "
      "digest = $6, drawn_at = $7 WHERE ticket_id = $8 AND period = $9",
      p.state, p.total_weight, p.roll, p.winner_seq, p.winner_user_id, p.digest, p.drawn_at, p.ticket_id, p.period);
  if (r.affected_rows() != 1)
    throw StoreError("SaveDrawPeriod: no period " + std::to_string(p.ticket_id) + "/" + std::to_string(p.period));
}

std::vector<DrawPeriodRow> RecentPeriods(PgWork& w, int ticket_id, int limit) {
  static const std::string sql = std::string("SELECT ") + kPeriodColumns +
                                 " FROM draw_periods WHERE $1::bigint = 0 OR ticket_id = $1 "
                                 "ORDER BY opened_at DESC, ticket_id, period DESC LIMIT $2";
  std::vector<DrawPeriodRow> rows;
  for (const auto& r : w.Run(sql.c_str(), ticket_id, limit)) rows.push_back(ReadPeriod(r));
  return rows;
}

void InsertStake(PgWork& w, const DrawStakeRow& s) {
  w.Run("INSERT INTO draw_stakes (ticket_id, period, user_id, coins, created_at) VALUES ($1, $2, $3, $4, $5)",
        s.ticket_id, s.period, s.user_id, s.coins, s.created_at);
}

std::vector<DrawStakeRow> Stakes(PgWork& w, int ticket_id, int period) {
  std::vector<DrawStakeRow> rows;
  for (const auto& r : w.Run("SELECT id, user_id, coins, created_at FROM draw_stakes WHERE ticket_id = $1 AND "
                             "period = $2 ORDER BY id",
                             ticket_id, period))
    rows.push_back({r[0].as<std::int64_t>(), ticket_id, period, r[1].as<int>(), r[2].as<int>(), r[3].as<std::int64_t>()});
  return rows;
}

std::vector<DrawParticipantRow> Participants(PgWork& w, int ticket_id, int period) {
  std::vector<DrawParticipantRow> rows;
  for (const auto& r :
       w.Run("SELECT s.user_id, MIN(u.user_name), MIN(u.avatar), SUM(s.coins), COUNT(*), MIN(s.created_at), "
             "MIN(s.id) AS first FROM draw_stakes s JOIN users u ON u.id = s.user_id "
             "WHERE s.ticket_id = $1 AND s.period = $2 GROUP BY s.user_id ORDER BY first",
             ticket_id, period))
    rows.push_back({r[0].as<int>(), r[1].as<std::string>(), r[2].as<std::string>(), r[3].as<int>(), r[4].as<int>(),
                    r[5].as<std::int64_t>()});
  return rows;
}

std::int64_t StakeTotal(PgWork& w, int ticket_id, int period) {
  return w.Run("SELECT COALESCE(SUM(coins), 0) FROM draw_stakes WHERE ticket_id = $1 AND period = $2", ticket_id,
               period)[0][0]
      .as<std::int64_t>();
}

DrawParticipantRow PlayerStake(PgWork& w, int user_id, int ticket_id, int period) {
  const auto r = w.Run(
      "SELECT COALESCE(SUM(coins), 0), COUNT(*), COALESCE(MIN(created_at), 0) FROM draw_stakes "
      "WHERE user_id = $1 AND ticket_id = $2 AND period = $3",
      user_id, ticket_id, period);
  DrawParticipantRow row;
  row.user_id = user_id;
  if (!r.empty()) {
    row.coins = r[0][0].as<int>();
    row.stakes = r[0][1].as<int>();
    row.first_at = r[0][2].as<std::int64_t>();
  }
  return row;
}

int LatestStakedPeriod(PgWork& w, int user_id, int ticket_id) {
  return w.Run("SELECT COALESCE(MAX(period), 0) FROM draw_stakes WHERE user_id = $1 AND ticket_id = $2", user_id,
               ticket_id)[0][0]
      .as<int>();
}

int InsertWin(PgWork& w, const DrawWinRow& win) {
  return w.Run("INSERT INTO draw_wins (ticket_id, period, user_id, bouns, bouns_unit, won_at) "
               "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
               win.ticket_id, win.period, win.user_id, win.bouns, win.bouns_unit, win.won_at)[0][0]
      .as<int>();
}

std::optional<DrawWinRow> LoadWin(PgWork& w, int win_id) {
  static const std::string sql = std::string("SELECT ") + kWinColumns + " FROM draw_wins WHERE id = $1";
  return OneWin(w.Run(sql.c_str(), win_id));
}

std::optional<DrawWinRow> WinOfPeriod(PgWork& w, int ticket_id, int period) {
  static const std::string sql =
      std::string("SELECT ") + kWinColumns + " FROM draw_wins WHERE ticket_id = $1 AND period = $2";
  return OneWin(w.Run(sql.c_str(), ticket_id, period));
}

std::optional<DrawWinRow> OldestOpenWin(PgWork& w, int user_id, int ticket_id) {
  // Withdrawals of kind 2 (a draw prize) name the win as ref_id; state 4 is rejected.
  static const std::string sql = std::string("SELECT ") + kWinColumns +
                                 " FROM draw_wins d WHERE user_id = $1 AND ticket_id = $2 AND NOT EXISTS ("
                                 "SELECT 1 FROM withdrawals w WHERE w.kind = 2 AND w.ref_id = d.id AND w.state != 4) "
                                 "ORDER BY id LIMIT 1";
  return OneWin(w.Run(sql.c_str(), user_id, ticket_id));
}

std::vector<DrawWinRow> RecentWins(PgWork& w, int limit) {
  static const std::string sql =
      std::string("SELECT ") + kWinColumns + " FROM draw_wins ORDER BY won_at DESC, id DESC LIMIT $1";
  std::vector<DrawWinRow> rows;
  for (const auto& r : w.Run(sql.c_str(), limit)) rows.push_back(ReadWin(r));
  return rows;
}

int SeenPeriod(PgWork& w, int user_id, int ticket_id) {
  const auto r = w.Run("SELECT period FROM draw_seen WHERE user_id = $1 AND ticket_id = $2", user_id, ticket_id);
  return r.empty() ? 0 : r[0][0].as<int>();
}

void SetSeenPeriod(PgWork& w, int user_id, int ticket_id, int period) {
  w.Run("INSERT INTO draw_seen (user_id, ticket_id, period) VALUES ($1, $2, $3) ON CONFLICT (user_id, ticket_id) "
        "DO UPDATE SET period = GREATEST(draw_seen.period, excluded.period)",
        user_id, ticket_id, period);
}

std::optional<std::string> LoadSlotSeed(PgWork& w, int user_id, std::int64_t day) {
  const auto r = w.Run("SELECT seed FROM slot_seeds WHERE user_id = $1 AND day = $2", user_id, day);
  if (r.empty()) return std::nullopt;
  return r[0][0].as<std::string>();
}

bool InsertSlotSeed(PgWork& w, int user_id, std::int64_t day, std::string_view seed) {
  return w.Run("INSERT INTO slot_seeds (user_id, day, seed) VALUES ($1, $2, $3) ON CONFLICT (user_id, day) DO NOTHING",
               user_id, day, std::string(seed))
             .affected_rows() == 1;
}

std::vector<SlotSeedRow> PastSlotSeeds(PgWork& w, int user_id, std::int64_t before_day, int limit) {
  std::vector<SlotSeedRow> rows;
  for (const auto& r :
       w.Run("SELECT day, seed FROM slot_seeds WHERE user_id = $1 AND day < $2 ORDER BY day DESC LIMIT $3", user_id,
             before_day, limit))
    rows.push_back({r[0].as<std::int64_t>(), r[1].as<std::string>()});
  return rows;
}

}  // namespace pellumo::server::pg
