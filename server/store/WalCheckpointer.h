#pragma once
// Copies the write-ahead log back into the database file on a thread of its own. Left to SQLite,
// the commit that finds the log past its threshold does this itself: a few milliseconds of reads,
// writes and syncs during which every queued write of the process waits. Here the writer's commit
// only signals; the copy runs beside the next writes (a passive checkpoint takes no write lock),
// each time `threshold` pages more have been appended. The log can only start again from its
// beginning once a checkpoint has copied all of it, which never happens while writes keep
// appending; so once the log is 4 times the threshold, the thread takes the process's write lock
// for a checkpoint of what was appended since its last copy (its syncs hold writes up for a few
// milliseconds, a quarter as often as SQLite's own checkpoints would). Should the thread fall
// behind to 6 times the threshold, the writer's commit checkpoints by itself.
// A commit is as durable either way: what a checkpoint moves is already committed in the log.

#include <atomic>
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
  // holds `threshold_pages` pages; `writers` is the mutex this process's write transactions hold.
  WalCheckpointer(std::unique_ptr<SqliteConnection> connection, int threshold_pages, std::mutex& writers);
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
  std::mutex& writers_;
  std::atomic<int> copied_{0};  // pages of the log copied by the last checkpoint
  std::mutex checkpointing_;     // held by each checkpoint, the thread's and the writer's own
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool due_ = false;
  bool stop_ = false;
  int completed_ = 0;
  std::thread thread_;
};

}  // namespace pellumo::server
