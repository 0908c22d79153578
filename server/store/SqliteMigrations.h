// The schema of the SQLite backend, one step per version. Steps are applied in order and never
// edited once released: a change is a new step at the end.
#pragma once

#include <array>

namespace pellumo::server {

// Holds the SQL that SqliteStore's constructor runs to bring a database file up to date. The
// element at index n takes the schema from version n to n + 1: a file at version 5 runs indexes 5
// and 6 and ends at 7. The array's size is also the highest version the server accepts, so a new
// step needs the count raised too. Order matters, as later steps alter or refer to tables of
// earlier ones. The primary keys and unique indexes carry the once-only rules on which the store's
// inserts rely to report a repeat.
inline constexpr std::array<const char*, 7> kSqliteMigrations{
    // 1: accounts, balances, quiz games, daily counters, slot prizes, offer-wall tasks, mail,
    // sign-in claims, purchases.
    R"sql(
CREATE TABLE users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  device_id TEXT NOT NULL UNIQUE,
  token_hash BLOB UNIQUE,
  created_at INTEGER NOT NULL,
  user_name TEXT NOT NULL DEFAULT '',
  avatar TEXT NOT NULL DEFAULT '',
  facebook_id INTEGER NOT NULL DEFAULT 0,
  facebook_email TEXT NOT NULL DEFAULT '',
  apple_user_id TEXT NOT NULL DEFAULT '',
  apple_user_email TEXT NOT NULL DEFAULT '',
  referrer TEXT NOT NULL DEFAULT '',
  coin INTEGER NOT NULL DEFAULT 0 CHECK (coin >= 0),
  prop INTEGER NOT NULL DEFAULT 0 CHECK (prop >= 0),
  energy INTEGER NOT NULL DEFAULT 0 CHECK (energy >= 0),
  energy_ts INTEGER NOT NULL DEFAULT 0,
  success_number INTEGER NOT NULL DEFAULT 0,
  failed_number INTEGER NOT NULL DEFAULT 0,
  best_record INTEGER NOT NULL DEFAULT 0,
  dan INTEGER NOT NULL DEFAULT 1,
  star INTEGER NOT NULL DEFAULT 0,
  teaser_level INTEGER NOT NULL DEFAULT 0,
  gift_day INTEGER NOT NULL DEFAULT 0,
  gift_progress INTEGER NOT NULL DEFAULT 0,
  gift_opened INTEGER NOT NULL DEFAULT 0,
  sign_date INTEGER NOT NULL DEFAULT -1,
  sign_day INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX users_rank ON users (dan DESC, star DESC, id ASC);
CREATE TABLE counters (
  user_id INTEGER NOT NULL REFERENCES users(id),
  name TEXT NOT NULL,
  day INTEGER NOT NULL,
  value INTEGER NOT NULL,
  PRIMARY KEY (user_id, name, day)
) WITHOUT ROWID;
CREATE TABLE quiz_runs (
  user_id INTEGER PRIMARY KEY REFERENCES users(id),
  question_id INTEGER NOT NULL,
  state INTEGER NOT NULL,
  result_type INTEGER NOT NULL,
  question_coin INTEGER NOT NULL,
  ad_multiple INTEGER NOT NULL,
  right_count INTEGER NOT NULL,
  asked TEXT NOT NULL,
  started_at INTEGER NOT NULL
);
CREATE TABLE slot_prizes (
  rand_string TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  box_index INTEGER NOT NULL,
  spin_type INTEGER NOT NULL,
  reward_type INTEGER NOT NULL,
  reward INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  claimed_at INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE offer_tasks (
  platform_id INTEGER NOT NULL,
  transaction_id TEXT NOT NULL,
  user_id INTEGER NOT NULL REFERENCES users(id),
  amount INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  claimed_at INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (platform_id, transaction_id)
);
CREATE INDEX offer_tasks_pending ON offer_tasks (user_id, claimed_at);
CREATE TABLE messages (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id),
  subject TEXT NOT NULL,
  content TEXT NOT NULL,
  scenario_id INTEGER NOT NULL,
  time_stamps INTEGER NOT NULL,
  is_read INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX messages_by_user ON messages (user_id, id DESC);
CREATE TABLE sign_claims (
  user_id INTEGER NOT NULL REFERENCES users(id),
  day INTEGER NOT NULL,
  cycle_day INTEGER NOT NULL,
  claimed_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, day)
) WITHOUT ROWID;
CREATE TABLE purchases (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id),
  product_id TEXT NOT NULL,
  cost INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
)sql",
    // 2: the free-coins cool-down, a quiz question's delivery time, removed choices and count in
    // the game, and purchase order ids (each used once).
    R"sql(
ALTER TABLE users ADD COLUMN banner_claimed_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE quiz_runs ADD COLUMN asked_at_ms INTEGER NOT NULL DEFAULT 0;
ALTER TABLE quiz_runs ADD COLUMN removed INTEGER NOT NULL DEFAULT 0;
ALTER TABLE quiz_runs ADD COLUMN question_count INTEGER NOT NULL DEFAULT 1;
ALTER TABLE purchases ADD COLUMN order_id TEXT NOT NULL DEFAULT '';
CREATE UNIQUE INDEX purchases_order ON purchases (order_id) WHERE order_id != '';
)sql",
    // 3: battle sessions, statistics and results; tier 1 with 1 star is the lowest rank.
    R"sql(
CREATE TABLE battle_sessions (
  id_hash BLOB PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  scene INTEGER NOT NULL,
  fee INTEGER NOT NULL,
  day INTEGER NOT NULL,
  state INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX battle_sessions_by_state ON battle_sessions (state, created_at);
CREATE TABLE battle_stats (
  user_id INTEGER PRIMARY KEY REFERENCES users(id),
  win_repeat INTEGER NOT NULL,
  wins INTEGER NOT NULL,
  losses INTEGER NOT NULL,
  draws INTEGER NOT NULL
);
CREATE TABLE battle_results (
  room_id TEXT NOT NULL,
  user_id INTEGER NOT NULL REFERENCES users(id),
  robot_opponent INTEGER NOT NULL,
  scene INTEGER NOT NULL,
  scores INTEGER NOT NULL,
  outcome INTEGER NOT NULL,
  abandoned INTEGER NOT NULL,
  add_coin INTEGER NOT NULL,
  dan INTEGER NOT NULL,
  star INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (room_id, user_id)
);
UPDATE users SET star = 1 WHERE dan = 1 AND star = 0;
)sql",
    // 4: the withdrawal review queue (cash-outs and draw prizes) with each state change written
    // once, and the coins paid and spent per day and source.
    R"sql(
CREATE TABLE withdrawals (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id),
  kind INTEGER NOT NULL,
  ref_id INTEGER NOT NULL DEFAULT 0,
  cash INTEGER NOT NULL CHECK (cash > 0),
  unit TEXT NOT NULL,
  coins INTEGER NOT NULL CHECK (coins >= 0),
  account TEXT NOT NULL,
  social_id INTEGER NOT NULL DEFAULT 0,
  state INTEGER NOT NULL,
  reason TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  created_day INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  share_prompted INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX withdrawals_by_user ON withdrawals (user_id, id DESC);
CREATE INDEX withdrawals_by_state ON withdrawals (state, id);
CREATE INDEX withdrawals_by_day ON withdrawals (created_day);
CREATE UNIQUE INDEX withdrawals_prize ON withdrawals (kind, ref_id) WHERE ref_id != 0 AND state != 4;
CREATE TABLE withdrawal_events (
  withdrawal_id INTEGER NOT NULL REFERENCES withdrawals(id),
  state INTEGER NOT NULL,
  at INTEGER NOT NULL,
  actor TEXT NOT NULL,
  reason TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (withdrawal_id, state)
) WITHOUT ROWID;
CREATE TABLE coin_flows (
  day INTEGER NOT NULL,
  source TEXT NOT NULL,
  paid INTEGER NOT NULL DEFAULT 0,
  spent INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (day, source)
) WITHOUT ROWID;
)sql",
    // 5: teaser levels paid, each once per player.
    R"sql(
CREATE TABLE teaser_paid (
  user_id INTEGER NOT NULL REFERENCES users(id),
  level INTEGER NOT NULL,
  coins INTEGER NOT NULL,
  paid_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, level)
) WITHOUT ROWID;
)sql",
    // 6: dollar draw periods with their seeds and results, stakes, won prizes, what each player
    // has seen of them; the players' daily slot seeds.
    R"sql(
CREATE TABLE draw_periods (
  ticket_id INTEGER NOT NULL,
  period INTEGER NOT NULL,
  seed TEXT NOT NULL,
  seed_hash TEXT NOT NULL,
  opened_at INTEGER NOT NULL,
  closes_at INTEGER NOT NULL,
  draws_at INTEGER NOT NULL,
  state INTEGER NOT NULL DEFAULT 0,
  bouns INTEGER NOT NULL,
  bouns_unit TEXT NOT NULL,
  house_weight INTEGER NOT NULL,
  total_weight INTEGER NOT NULL DEFAULT 0,
  roll INTEGER NOT NULL DEFAULT 0,
  winner_seq INTEGER NOT NULL DEFAULT 0,
  winner_user_id INTEGER NOT NULL DEFAULT 0,
  digest TEXT NOT NULL DEFAULT '',
  drawn_at INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (ticket_id, period)
) WITHOUT ROWID;
CREATE TABLE draw_stakes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ticket_id INTEGER NOT NULL,
  period INTEGER NOT NULL,
  user_id INTEGER NOT NULL REFERENCES users(id),
  coins INTEGER NOT NULL CHECK (coins > 0),
  created_at INTEGER NOT NULL,
  FOREIGN KEY (ticket_id, period) REFERENCES draw_periods(ticket_id, period)
);
CREATE INDEX draw_stakes_period ON draw_stakes (ticket_id, period, id);
CREATE INDEX draw_stakes_player ON draw_stakes (user_id, ticket_id, period);
CREATE TABLE draw_wins (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ticket_id INTEGER NOT NULL,
  period INTEGER NOT NULL,
  user_id INTEGER NOT NULL REFERENCES users(id),
  bouns INTEGER NOT NULL,
  bouns_unit TEXT NOT NULL,
  won_at INTEGER NOT NULL,
  UNIQUE (ticket_id, period),
  FOREIGN KEY (ticket_id, period) REFERENCES draw_periods(ticket_id, period)
);
CREATE INDEX draw_wins_of_player ON draw_wins (user_id, ticket_id, id);
CREATE TABLE draw_seen (
  user_id INTEGER NOT NULL REFERENCES users(id),
  ticket_id INTEGER NOT NULL,
  period INTEGER NOT NULL,
  PRIMARY KEY (user_id, ticket_id)
) WITHOUT ROWID;
CREATE TABLE slot_seeds (
  user_id INTEGER NOT NULL REFERENCES users(id),
  day INTEGER NOT NULL,
  seed TEXT NOT NULL,
  PRIMARY KEY (user_id, day)
) WITHOUT ROWID;
)sql",
    // 7: request nonces seen within the request window, shared by every process on the file.
    R"sql(
CREATE TABLE request_nonces (
  nonce TEXT PRIMARY KEY,
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX request_nonces_expiry ON request_nonces (expires_at);
)sql",
};

}  // namespace pellumo::server
