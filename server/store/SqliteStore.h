// The SQLite backend: one database file in WAL mode (it and its -wal and -shm files readable by
// the owner only), a small pool of connections (one per concurrent transaction), schema
// migrations by PRAGMA user_version.
#pragma once

#include "server/store/Store.h"
#include "server/store/TokenCache.h"
#include "server/store/WalCheckpointer.h"
#include "server/store/WriteBatcher.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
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
  // Group commit: the writes queued while a batch runs go together into the next transaction,
  // each request in a savepoint of its own, so one request's failure rolls back only its part.
  // When the database itself abandons the transaction (a storage failure), the requests of that
  // transaction fail too, and none of them is answered as done.
  void Write(const std::function<bool(StoreTx&)>& work) override;
  // From the verified tokens in memory when it can (SetTokenHash forgets a player's on commit).
  std::optional<AuthRow> FindUserByToken(std::string_view token_hash) override;
  bool WritesFailing() const override { return writesFailing_; }
  bool SharedByProcesses() const override { return options_.shared; }

  // The schema version after migration.
  int SchemaVersion() const { return schemaVersion_; }

  // Writes waiting for the batch in progress to finish, and the batches and requests committed so
  // far by Write (for monitoring and tests).
  std::size_t WritesQueued() const { return batcher_.Queued(); }
  struct BatchStats {
    std::uint64_t batches = 0;
    std::uint64_t requests = 0;
  };
  BatchStats Batches() const { return {batches_.load(), batchedRequests_.load()}; }
  // Checkpoints of the write-ahead log completed by the store's own thread.
  int Checkpoints() const { return checkpointer_->Completed(); }

 private:
  friend class SqliteTx;
  SqliteConnection* Acquire();
  void Release(SqliteConnection* connection);
  void RunBatch(const std::vector<WriteBatcher::Request*>& batch);

  Options options_;
  std::unique_ptr<WalCheckpointer> checkpointer_;  // stopped first by the destructor
  std::unique_ptr<SqliteConnection> writer_;  // every write transaction's, one at a time
  std::vector<std::unique_ptr<SqliteConnection>> all_;  // the readers' pool
  std::vector<SqliteConnection*> free_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::mutex writeMutex_;  // held by the write transaction in progress
  int schemaVersion_ = 0;
  std::atomic<bool> writesFailing_{false};
  TokenCache tokens_;
  std::atomic<std::uint64_t> batches_{0}, batchedRequests_{0};
  WriteBatcher batcher_;  // last: its runner uses the members above
};

}  // namespace pellumo::server
