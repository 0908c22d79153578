// The PostgreSQL backend, for several server processes on one database: a pool of connections
// (one per concurrent read transaction, plus the writer's), schema migrations recorded in
// schema_migrations, write transactions serialised across every process by an advisory lock.
#pragma once

#include "server/store/Store.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace pellumo::server {

class PgConnection;

class PgStore : public Store {
 public:
  struct Options {
    std::string url;       // postgresql://user:password@host:port/database (libpq's forms)
    int connections = 4;   // concurrent read transactions (writes have a connection of their own)
    int lock_timeout_ms = 10000;  // how long a write transaction waits for the write lock
  };

  // Connects and migrates the database; throws StoreError on failure.
  explicit PgStore(Options options);
  ~PgStore() override;

  std::unique_ptr<StoreTx> Begin(bool write) override;
  // No FindUserByToken of its own: another process may replace a player's token at any time, and a
  // cache in this process would not hear of it, so every lookup reads the database (Store's).
  bool WritesFailing() const override { return writesFailing_; }
  // Always: a PostgreSQL database is meant for several processes (request nonces in the database).
  bool SharedByProcesses() const override { return true; }
  // On a pooled connection, without the write lock: the nonce's primary key decides.
  bool RememberRequestNonce(std::string_view nonce, std::int64_t expires_at, std::int64_t prune_before) override;

  // The schema version after migration.
  int SchemaVersion() const { return schemaVersion_; }

  // The URL with its password (if any) blanked, for logs.
  static std::string Redacted(const std::string& url);

 private:
  friend class PgTx;
  using Slot = std::unique_ptr<PgConnection>;
  Slot* Acquire();
  void Release(Slot* slot);
  // Opens a new connection in `slot` when the server hung up on the one there.
  void Reopen(Slot& slot);
  void Migrate();

  Options options_;
  Slot writer_;             // every write transaction's, one at a time
  std::vector<Slot> all_;   // the readers' pool (never resized: free_ points into it)
  std::vector<Slot*> free_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::mutex writeMutex_;  // this process's writers queue here before the database-wide lock
  int schemaVersion_ = 0;
  std::atomic<bool> writesFailing_{false};
};

}  // namespace pellumo::server
