#include "server/store/WalCheckpointer.h"

#include "server/store/SqliteQuery.h"

#include <sqlite3.h>

namespace pellumo::server {
namespace {

// The log is brought back to its beginning once it is this many times the threshold.
constexpr int kRestartFactor = 4;
// When the thread falls this far behind (a slow disk under a fast stream of writes), the commit
// that finds the log this long checkpoints it itself, as SQLite's own checkpoint would: the log
// stays bounded whatever the disk's speed.
constexpr int kInlineFactor = 6;

}  // namespace

WalCheckpointer::WalCheckpointer(std::unique_ptr<SqliteConnection> connection, int threshold_pages,
                                 std::mutex& writers)
    : connection_(std::move(connection)), threshold_(threshold_pages), writers_(writers) {
  // This connection writes nothing, so its own automatic checkpoint would never run anyway.
  sqlite3_wal_autocheckpoint(connection_->db(), 0);
  thread_ = std::thread([this] { Run(); });
}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void WalCheckpointer::Watch(sqlite3* writer) { sqlite3_wal_hook(writer, &WalCheckpointer::OnCommit, this); }

int WalCheckpointer::OnCommit(void* self, sqlite3* db, const char* name, int pages) {
  auto& me = *static_cast<WalCheckpointer*>(self);
  // A log shorter than what was copied has started again from its beginning.
  if (pages < me.copied_) me.copied_ = 0;
  if (pages >= kInlineFactor * me.threshold_) {
    // On the writer, which holds the process's write lock, after the thread's copy in progress
    // (lock order: the write lock, then checkpointing_): once it is done, the next write starts
    // the log again.
    std::lock_guard checkpointing(me.checkpointing_);
    int log = 0, copied = 0;
    if (sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, &log, &copied) == SQLITE_OK) me.copied_ = copied;
    return SQLITE_OK;
  }
  if (pages - me.copied_ >= me.threshold_) {
    {
      std::lock_guard lock(me.mutex_);
      me.due_ = true;
    }
    me.wake_.notify_one();
  }
  return SQLITE_OK;
}

void WalCheckpointer::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return due_ || stop_; });
    if (stop_) return;
    due_ = false;
    lock.unlock();
    // Passive: copies what no reader still needs and never waits for a lock. A failure (a full
    // disk, a reader holding an old snapshot) leaves the log to grow until the next attempt; the
    // writes themselves report storage failures on their own.
    sqlite3* db = connection_->db();
    int log = 0, copied = 0;
    {
      std::lock_guard checkpointing(checkpointing_);
      if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied) == SQLITE_OK)
        copied_ = copied;
    }
    if (log >= kRestartFactor * threshold_) {
      // What was appended during the copy, with this process's writers held off, so that the
      // next write finds the log copied in full and starts it again from the beginning.
      std::lock_guard writers(writers_);
      std::lock_guard checkpointing(checkpointing_);
      if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied) == SQLITE_OK)
        copied_ = copied;
    }
    lock.lock();
    ++completed_;
  }
}

int WalCheckpointer::Completed() const {
  std::lock_guard lock(mutex_);
  return completed_;
}

}  // namespace pellumo::server
