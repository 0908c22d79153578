// The SQLite backend: one database file in WAL mode (it and its -wal and -shm files readable by
// the owner only), a small pool of connections (one per concurrent transaction), schema
// migrations by PRAGMA user_version.
#pragma once

#include "server/store/Store.h"
#include "server/store/TokenCache.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace pellumo::server {

class SqliteConnection;

class SqliteStore : public Store {
 public:
  struct Options {
    std::string path;             // database file (":memory:" is refused: the pool needs a file)
    int connections = 4;          // concurrent read transactions (writes have a connection of their own)
    bool synchronous_full = false;  // FULL survives power loss; NORMAL (default) survives crashes
    int busy_timeout_ms = 10000;  // how long a transaction waits for the write lock
    bool shared = false;          // other server processes open the same file (no token cache)
  };

  // Opens (creating if needed) and migrates the database; throws StoreError on failure.
  explicit SqliteStore(Options options);
  ~SqliteStore() override;

  std::unique_ptr<StoreTx> Begin(bool write) override;
  // From the verified tokens in memory when it can (SetTokenHash forgets a player's on commit).
  std::optional<AuthRow> FindUserByToken(std::string_view token_hash) override;
  bool WritesFailing() const override { return writesFailing_; }
  bool SharedByProcesses() const override { return options_.shared; }

  // The schema version after migration.
  int SchemaVersion() const { return schemaVersion_; }

 private:
  friend class SqliteTx;
  SqliteConnection* Acquire();
  void Release(SqliteConnection* connection);

  Options options_;
  std::unique_ptr<SqliteConnection> writer_;  // every write transaction's, one at a time
  std::vector<std::unique_ptr<SqliteConnection>> all_;  // the readers' pool
  std::vector<SqliteConnection*> free_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::mutex writeMutex_;  // held by the write transaction in progress
  int schemaVersion_ = 0;
  std::atomic<bool> writesFailing_{false};
  TokenCache tokens_;
};

}  // namespace pellumo::server
