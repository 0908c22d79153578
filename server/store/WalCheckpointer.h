#pragma once
// Copies the write-ahead log back into the database file on a thread of its own. Left to SQLite,
// the commit that finds the log past its threshold does this itself: a few milliseconds of reads,
// writes and syncs during which every queued write of the process waits. Here the writer's commit
// only signals; the copy runs beside the next writes (a passive checkpoint takes no write lock).
// A commit is as durable either way: what a checkpoint moves is already committed in the log.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace pellumo::server {

class SqliteConnection;

class WalCheckpointer {
 public:
  // Checkpoints through `connection` (a connection of its own, used by no one else) once the log
  // holds `threshold_pages` pages.
  WalCheckpointer(std::unique_ptr<SqliteConnection> connection, int threshold_pages);
  ~WalCheckpointer();  // stops the thread (a checkpoint in progress finishes first)

  // Takes over the log-size hook of the writer connection `writer`: after each of its commits,
  // wakes the thread when the log has reached the threshold. SQLite's own automatic checkpoint
  // on that connection stops.
  void Watch(sqlite3* writer);

  // Checkpoints completed so far (for tests).
  int Completed() const;

 private:
  static int OnCommit(void* self, sqlite3* db, const char* name, int pages);
  void Run();

  std::unique_ptr<SqliteConnection> connection_;
  const int threshold_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool due_ = false;
  bool stop_ = false;
  int completed_ = 0;
  std::thread thread_;
};

}  // namespace pellumo::server
