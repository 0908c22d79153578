#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// The persistent key-value store of the player's state: strings and 32-bit integers under
// string keys, kept in one SQLite file.
//
// Writes go to memory first and reach the file only on Flush(), which commits every pending
// change in one transaction (write-ahead log, synchronous=FULL): a flush that returned has
// survived the process being killed, and a process killed during a flush leaves either all
// of that flush's writes or none of them.
//
// A file that is not a readable store (torn, corrupted, someone else's database) is detected
// when the store opens: it is moved aside to "<file>.corrupt", an empty store is created in
// its place and State() / Problem() say what was lost; the loss is also written to standard
// error. A file that cannot be opened at all (no permission, no space for the folder) leaves
// the store working in memory only, with Flush() reporting the failure.
//
// Not thread-safe: use it from the main thread.
class KeyValueStore {
 public:
  enum class OpenState {
    Opened,     // an existing store was read
    Created,    // there was no file; a new, empty store was made
    Recreated,  // the file was unreadable; it was moved aside and a new, empty store made
    MemoryOnly  // the file could not be opened or created; nothing will be saved
  };

  // Opens (or creates) the store at `file`; missing folders are created 0700, a new file
  // 0600, and the write-ahead log files inherit the file's permissions.
  explicit KeyValueStore(std::filesystem::path file);
  // Does not flush: writes since the last Flush() are dropped, as a crash would drop them.
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // The store's file name inside a user data folder.
  static std::filesystem::path FileIn(const std::filesystem::path& userDataDir);

  OpenState State() const { return state_; }
  // What was wrong with the file when State() is Recreated or MemoryOnly, else empty.
  const std::string& Problem() const { return problem_; }
  const std::filesystem::path& File() const { return file_; }

  // Typed reads: a key that is absent, or holds the other type, reads as `fallback`.
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
  bool HasKey(std::string_view key) const;

  // A write replaces the key's value whatever its type was. Visible to reads at once,
  // saved by the next Flush().
  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, std::int32_t value);

  // Commits the pending writes in one transaction. Returns the failure text, or nothing
  // when the writes are on disk; after a failure the writes stay pending for the next try.
  std::optional<std::string> Flush();
  // Number of keys written since the last successful flush.
  std::size_t PendingCount() const { return dirty_.size(); }

 private:
  using Value = std::variant<std::string, std::int32_t>;
  struct Database;

  void Open();
  void Set(std::string_view key, Value value);

  std::filesystem::path file_;
  OpenState state_ = OpenState::MemoryOnly;
  std::string problem_;
  std::unique_ptr<Database> db_;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;
};

}  // namespace engine
