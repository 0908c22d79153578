#include "server/store/SqliteDrawQueries.h"

#include "server/store/SqliteQuery.h"

namespace pellumo::server::draw_sql {
namespace {

constexpr const char* kPeriodColumns =
    "ticket_id, period, seed, seed_hash, opened_at, closes_at, draws_at, state, bouns, bouns_unit, house_weight, "
    "total_weight, roll, winner_seq, winner_user_id, digest, drawn_at";

DrawPeriodRow ReadPeriod(const Query& q) {
  DrawPeriodRow p;
  p.ticket_id = q.Int(0);
  p.period = q.Int(1);
  p.seed = q.Text(2);
  p.seed_hash = q.Text(3);
  p.opened_at = q.Int64(4);
  p.closes_at = q.Int64(5);
  p.draws_at = q.Int64(6);
  p.state = q.Int(7);
  p.bouns = q.Int(8);
  p.bouns_unit = q.Text(9);
  p.house_weight = q.Int(10);
  p.total_weight = q.Int64(11);
  p.roll = q.Int64(12);
  p.winner_seq = q.Int(13);
  p.winner_user_id = q.Int(14);
  p.digest = q.Text(15);
  p.drawn_at = q.Int64(16);
  return p;
}

constexpr const char* kWinColumns = "id, ticket_id, period, user_id, bouns, bouns_unit, won_at";

DrawWinRow ReadWin(const Query& q) {
  return {q.Int(0), q.Int(1), q.Int(2), q.Int(3), q.Int(4), q.Text(5), q.Int64(6)};
}

}  // namespace

std::optional<DrawPeriodRow> LatestPeriod(SqliteConnection& c, int ticket_id) {
  static const std::string sql =
      std::string("SELECT ") + kPeriodColumns + " FROM draw_periods WHERE ticket_id = ? ORDER BY period DESC LIMIT 1";
  Query q(c, sql.c_str());
  q.Bind(1, ticket_id);
  if (!q.Step()) return std::nullopt;
  return ReadPeriod(q);
}

std::optional<DrawPeriodRow> LoadPeriod(SqliteConnection& c, int ticket_id, int period) {
  static const std::string sql =
      std::string("SELECT ") + kPeriodColumns + " FROM draw_periods WHERE ticket_id = ? AND period = ?";
  Query q(c, sql.c_str());
  q.Bind(1, ticket_id).Bind(2, period);
  if (!q.Step()) return std::nullopt;
  return ReadPeriod(q);
}

void InsertPeriod(SqliteConnection& c, const DrawPeriodRow& p) {
  Query q(c,
          "INSERT INTO draw_periods (ticket_id, period, seed, seed_hash, opened_at, closes_at, draws_at, state, bouns, "
          "bouns_unit, house_weight) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  q.Bind(1, p.ticket_id).Bind(2, p.period).Bind(3, p.seed).Bind(4, p.seed_hash).Bind(5, p.opened_at);
  q.Bind(6, p.closes_at).Bind(7, p.draws_at).Bind(8, p.state).Bind(9, p.bouns).Bind(10, p.bouns_unit);
  q.Bind(11, p.house_weight);
  q.Run();
}

void SavePeriod(SqliteConnection& c, const DrawPeriodRow& p) {
  Query q(c,
          "UPDATE draw_periods SET state = ?, total_weight = ?, roll = ?, winner_seq = ?, winner_user_id = ?, "
          "digest = ?, drawn_at = ? WHERE ticket_id = ? AND period = ?");
  q.Bind(1, p.state).Bind(2, p.total_weight).Bind(3, p.roll).Bind(4, p.winner_seq).Bind(5, p.winner_user_id);
  q.Bind(6, p.digest).Bind(7, p.drawn_at).Bind(8, p.ticket_id).Bind(9, p.period);
  if (q.Run() != 1) throw StoreError("SaveDrawPeriod: no period " + std::to_string(p.ticket_id) + "/" +
                                     std::to_string(p.period));
}

std::vector<DrawPeriodRow> RecentPeriods(SqliteConnection& c, int ticket_id, int limit) {
  static const std::string sql = std::string("SELECT ") + kPeriodColumns +
                                 " FROM draw_periods WHERE ?1 = 0 OR ticket_id = ?1 "
                                 "ORDER BY opened_at DESC, ticket_id, period DESC LIMIT ?2";
  Query q(c, sql.c_str());
  q.Bind(1, ticket_id).Bind(2, limit);
  std::vector<DrawPeriodRow> rows;
  while (q.Step()) rows.push_back(ReadPeriod(q));
  return rows;
}

void InsertStake(SqliteConnection& c, const DrawStakeRow& s) {
  Query q(c, "INSERT INTO draw_stakes (ticket_id, period, user_id, coins, created_at) VALUES (?, ?, ?, ?, ?)");
  q.Bind(1, s.ticket_id).Bind(2, s.period).Bind(3, s.user_id).Bind(4, s.coins).Bind(5, s.created_at);
  q.Run();
}

std::vector<DrawStakeRow> Stakes(SqliteConnection& c, int ticket_id, int period) {
  Query q(c,
          "SELECT id, user_id, coins, created_at FROM draw_stakes WHERE ticket_id = ? AND period = ? ORDER BY id");
  q.Bind(1, ticket_id).Bind(2, period);
  std::vector<DrawStakeRow> rows;
  while (q.Step()) rows.push_back({q.Int64(0), ticket_id, period, q.Int(1), q.Int(2), q.Int64(3)});
  return rows;
}

std::vector<DrawParticipantRow> Participants(SqliteConnection& c, int ticket_id, int period) {
  Query q(c,
          "SELECT s.user_id, u.user_name, u.avatar, SUM(s.coins), COUNT(*), MIN(s.created_at), MIN(s.id) AS first "
          "FROM draw_stakes s JOIN users u ON u.id = s.user_id WHERE s.ticket_id = ? AND s.period = ? "
          "GROUP BY s.user_id ORDER BY first");
  q.Bind(1, ticket_id).Bind(2, period);
  std::vector<DrawParticipantRow> rows;
  while (q.Step()) rows.push_back({q.Int(0), q.Text(1), q.Text(2), q.Int(3), q.Int(4), q.Int64(5)});
  return rows;
}

std::int64_t StakeTotal(SqliteConnection& c, int ticket_id, int period) {
  Query q(c, "SELECT COALESCE(SUM(coins), 0) FROM draw_stakes WHERE ticket_id = ? AND period = ?");
  q.Bind(1, ticket_id).Bind(2, period);
  return q.Step() ? q.Int64(0) : 0;
}

DrawParticipantRow PlayerStake(SqliteConnection& c, int user_id, int ticket_id, int period) {
  Query q(c,
          "SELECT COALESCE(SUM(coins), 0), COUNT(*), COALESCE(MIN(created_at), 0) FROM draw_stakes "
          "WHERE user_id = ? AND ticket_id = ? AND period = ?");
  q.Bind(1, user_id).Bind(2, ticket_id).Bind(3, period);
  DrawParticipantRow row;
  row.user_id = user_id;
  if (q.Step()) {
    row.coins = q.Int(0);
    row.stakes = q.Int(1);
    row.first_at = q.Int64(2);
  }
  return row;
}

int LatestStakedPeriod(SqliteConnection& c, int user_id, int ticket_id) {
  Query q(c, "SELECT COALESCE(MAX(period), 0) FROM draw_stakes WHERE user_id = ? AND ticket_id = ?");
  q.Bind(1, user_id).Bind(2, ticket_id);
  return q.Step() ? q.Int(0) : 0;
}

int InsertWin(SqliteConnection& c, const DrawWinRow& w) {
  Query q(c,
          "INSERT INTO draw_wins (ticket_id, period, user_id, bouns, bouns_unit, won_at) VALUES (?, ?, ?, ?, ?, ?)");
  q.Bind(1, w.ticket_id).Bind(2, w.period).Bind(3, w.user_id).Bind(4, w.bouns).Bind(5, w.bouns_unit);
  q.Bind(6, w.won_at);
  q.Run();
  return static_cast<int>(sqlite3_last_insert_rowid(c.db()));
}

std::optional<DrawWinRow> LoadWin(SqliteConnection& c, int win_id) {
  static const std::string sql = std::string("SELECT ") + kWinColumns + " FROM draw_wins WHERE id = ?";
  Query q(c, sql.c_str());
  q.Bind(1, win_id);
  if (!q.Step()) return std::nullopt;
  return ReadWin(q);
}

std::optional<DrawWinRow> WinOfPeriod(SqliteConnection& c, int ticket_id, int period) {
  static const std::string sql =
      std::string("SELECT ") + kWinColumns + " FROM draw_wins WHERE ticket_id = ? AND period = ?";
  Query q(c, sql.c_str());
  q.Bind(1, ticket_id).Bind(2, period);
  if (!q.Step()) return std::nullopt;
  return ReadWin(q);
}

std::optional<DrawWinRow> OldestOpenWin(SqliteConnection& c, int user_id, int ticket_id) {
  // Withdrawals of kind 2 (a draw prize) name the win as ref_id; state 4 is rejected.
  static const std::string sql = std::string("SELECT ") + kWinColumns +
                                 " FROM draw_wins d WHERE user_id = ? AND ticket_id = ? AND NOT EXISTS ("
                                 "SELECT 1 FROM withdrawals w WHERE w.kind = 2 AND w.ref_id = d.id AND w.state != 4) "
                                 "ORDER BY id LIMIT 1";
  Query q(c, sql.c_str());
  q.Bind(1, user_id).Bind(2, ticket_id);
  if (!q.Step()) return std::nullopt;
  return ReadWin(q);
}

std::vector<DrawWinRow> RecentWins(SqliteConnection& c, int limit) {
  static const std::string sql =
      std::string("SELECT ") + kWinColumns + " FROM draw_wins ORDER BY won_at DESC, id DESC LIMIT ?";
  Query q(c, sql.c_str());
  q.Bind(1, limit);
  std::vector<DrawWinRow> rows;
  while (q.Step()) rows.push_back(ReadWin(q));
  return rows;
}

int SeenPeriod(SqliteConnection& c, int user_id, int ticket_id) {
  Query q(c, "SELECT period FROM draw_seen WHERE user_id = ? AND ticket_id = ?");
  q.Bind(1, user_id).Bind(2, ticket_id);
  return q.Step() ? q.Int(0) : 0;
}

void SetSeenPeriod(SqliteConnection& c, int user_id, int ticket_id, int period) {
  Query q(c,
          "INSERT INTO draw_seen (user_id, ticket_id, period) VALUES (?, ?, ?) "
          "ON CONFLICT (user_id, ticket_id) DO UPDATE SET period = MAX(period, excluded.period)");
  q.Bind(1, user_id).Bind(2, ticket_id).Bind(3, period);
  q.Run();
}

std::optional<std::string> LoadSlotSeed(SqliteConnection& c, int user_id, std::int64_t day) {
  Query q(c, "SELECT seed FROM slot_seeds WHERE user_id = ? AND day = ?");
  q.Bind(1, user_id).Bind(2, day);
  if (!q.Step()) return std::nullopt;
  return q.Text(0);
}

bool InsertSlotSeed(SqliteConnection& c, int user_id, std::int64_t day, std::string_view seed) {
  Query q(c, "INSERT INTO slot_seeds (user_id, day, seed) VALUES (?, ?, ?) ON CONFLICT (user_id, day) DO NOTHING");
  q.Bind(1, user_id).Bind(2, day).Bind(3, seed);
  return q.Run() == 1;
}

std::vector<SlotSeedRow> PastSlotSeeds(SqliteConnection& c, int user_id, std::int64_t before_day, int limit) {
  Query q(c, "SELECT day, seed FROM slot_seeds WHERE user_id = ? AND day < ? ORDER BY day DESC LIMIT ?");
  q.Bind(1, user_id).Bind(2, before_day).Bind(3, limit);
  std::vector<SlotSeedRow> rows;
  while (q.Step()) rows.push_back({q.Int64(0), q.Text(1)});
  return rows;
}

}  // namespace pellumo::server::draw_sql
