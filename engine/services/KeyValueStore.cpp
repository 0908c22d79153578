/*
 * Keeps the entries in an in-memory map that answers the reads, and uses SQLite only at
 * construction and in Flush. The constructor opens the file, checks it, loads the rows it can use
 * and prepares the one statement that writes. A set changes the map and marks its key dirty; Flush
 * writes the dirty keys in one transaction and clears the marks only after the commit. The kind of
 * failure decides what follows: a corrupt file makes way for a new one, while an unavailable one
 * stays where it is and the store runs without a database.
 */
#include "engine/services/KeyValueStore.h"

#include "engine/base/Log.h"
#include "engine/services/UserDataDir.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace engine {
namespace {

// Written into the file header (PRAGMA application_id) so that a database that is not a
// store is told apart from an empty one. The bytes spell "PLMO".
constexpr int kApplicationId = 0x504C4D4F;
constexpr int kSchemaVersion = 1;

// Corrupt lets KeyValueStore::Open replace the file; Unavailable must leave it in place, since its
// contents may be intact.
enum class Failure { None, Corrupt, Unavailable };

struct OpenError {
  Failure kind = Failure::None;
  std::string text;
};

// Extended result codes keep the primary code in the low byte: 779 (SQLITE_CORRUPT_INDEX) & 0xff
// is 11, SQLITE_CORRUPT.
bool IsCorruption(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

OpenError ErrorFrom(sqlite3* db, int rc, std::string_view what) {
  std::string text(what);
  text += ": ";
  text += db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return {IsCorruption(rc) ? Failure::Corrupt : Failure::Unavailable, std::move(text)};
}

// Creates `file` empty and owner-only, whatever the umask. SQLite gives its -wal and -shm
// files the permissions of the database file, so they are private too.
std::string CreatePrivateFile(const std::filesystem::path& file) {
  // O_EXCL makes this fail if something already has the name, so the mode is never applied to an
  // existing file.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot create " + file.string() + ": " + std::strerror(errno);
  // The umask is taken from the mode given to open: under umask 0200, 0600 would come out as 0400.
  // fchmod ignores the umask.
  const bool ok = ::fchmod(fd, 0600) == 0;
  // close may overwrite errno before the message is built.
  const int savedErrno = errno;
  ::close(fd);
  if (!ok) return "cannot restrict " + file.string() + ": " + std::strerror(savedErrno);
  return {};
}

// += joins the text with no separator, giving "store.sqlite-wal"; /= would name an entry inside a
// folder.
std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
  auto p = file;
  p += suffix;
  return p;
}

}  // namespace

// Owns the connection and the prepared write. Both pointers start null and SQLite accepts null in
// both closing calls, so a Database whose Open failed half-way can be destroyed like any other.
struct KeyValueStore::Database {
  sqlite3* handle = nullptr;
  sqlite3_stmt* upsert = nullptr;

  ~Database() {
    sqlite3_finalize(upsert);
    sqlite3_close_v2(handle);
  }

  int Exec(const char* sql) { return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr); }

  // Runs a statement that answers one row and returns its first column as text.
  int QueryText(const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        // SQL NULL comes back as a null pointer. The text belongs to the statement, so it is
        // copied before the finalize below.
        out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
      } else if (rc == SQLITE_DONE) {
        out.clear();
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(stmt);
    return rc;
  }

  // Opens `file`, checks that it is a whole store and reads every value into `values`.
  OpenError Open(const std::filesystem::path& file, std::map<std::string, Value, std::less<>>& values,
                 bool& wasEmpty) {
    int rc = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc != SQLITE_OK) return ErrorFrom(handle, rc, "cannot open " + file.string());
    sqlite3_extended_result_codes(handle, 1);
    // Another copy of the game holding the file for a moment should not make this one fail.
    sqlite3_busy_timeout(handle, 1000);

    std::string text;
    if ((rc = QueryText("PRAGMA journal_mode=WAL", text)) != SQLITE_OK) {
      return ErrorFrom(handle, rc, "cannot read " + file.string());
    }
    if (text != "wal") return {Failure::Unavailable, "write-ahead log refused (" + text + ")"};
    if ((rc = Exec("PRAGMA synchronous=FULL")) != SQLITE_OK) {
      return ErrorFrom(handle, rc, "cannot set synchronous mode");
    }
    if ((rc = QueryText("PRAGMA quick_check(5)", text)) != SQLITE_OK) {
      return ErrorFrom(handle, rc, "cannot check " + file.string());
    }
    if (text != "ok") return {Failure::Corrupt, "integrity check failed: " + text};

    std::string schemaCount;
    std::string appId;
    if ((rc = QueryText("SELECT count(*) FROM sqlite_schema", schemaCount)) != SQLITE_OK ||
        (rc = QueryText("PRAGMA application_id", appId)) != SQLITE_OK) {
      return ErrorFrom(handle, rc, "cannot read the schema");
    }
    // A new file, or one of zero bytes, has no schema rows. Nor has a store whose creation stopped
    // before CREATE TABLE, and it is set up again.
    wasEmpty = schemaCount == "0";
    if (wasEmpty) {
      // The value column has no declared type, so SQLite keeps integers as integers and text as
      // text, and the load below can tell them apart.
      const std::string init = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                               "; PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                               "; CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)"
                               " WITHOUT ROWID;";
      if ((rc = Exec(init.c_str())) != SQLITE_OK) return ErrorFrom(handle, rc, "cannot create the store");
    } else if (appId != std::to_string(kApplicationId)) {
      return {Failure::Corrupt, "the file is a database of another program (application id " + appId + ")"};
    }

    sqlite3_stmt* select = nullptr;
    rc = sqlite3_prepare_v2(handle, "SELECT key, value FROM entries", -1, &select, nullptr);
    if (rc != SQLITE_OK) {
      // A store file whose table is missing has been damaged or written by something else.
      OpenError e = ErrorFrom(handle, rc, "cannot read the entries");
      // A missing table gives plain SQLITE_ERROR, which ErrorFrom would class as Unavailable.
      e.kind = Failure::Corrupt;
      return e;
    }
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
      if (key == nullptr) continue;
      switch (sqlite3_column_type(select, 1)) {
        case SQLITE_INTEGER: {
          const sqlite3_int64 v = sqlite3_column_int64(select, 1);
          // A number outside the range is left out, so its key reads as absent: 3000000000 would
          // otherwise wrap to -1294967296.
          if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
            values[key] = static_cast<std::int32_t>(v);
          }
          break;
        }
        case SQLITE_TEXT: {
          const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
          values[key] = std::string(v, static_cast<std::size_t>(sqlite3_column_bytes(select, 1)));
          break;
        }
        default:
          break;  // Nothing this store writes; ignore rather than fail.
      }
    }
    sqlite3_finalize(select);
    // Only SQLITE_DONE means that every row was read; the loop also ends on an error.
    if (rc != SQLITE_DONE) return ErrorFrom(handle, rc, "cannot read the entries");

    // One statement serves every flush. REPLACE swaps the whole row, so a value's type can change
    // with it.
    rc = sqlite3_prepare_v3(handle, "INSERT OR REPLACE INTO entries(key, value) VALUES(?1, ?2)", -1,
                            SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    if (rc != SQLITE_OK) return ErrorFrom(handle, rc, "cannot prepare writes");
    return {};
  }
};

KeyValueStore::KeyValueStore(std::filesystem::path file) : file_(std::move(file)) { Open(); }

// Defined here because unique_ptr needs the complete Database to delete it.
KeyValueStore::~KeyValueStore() = default;

std::filesystem::path KeyValueStore::FileIn(const std::filesystem::path& userDataDir) {
  return userDataDir / "store.sqlite";
}

void KeyValueStore::Open() {
  // Without a database, a later Flush with pending keys reports problem_. Clearing the map drops
  // rows read before the failure, so that reads give their fallbacks.
  auto becomeMemoryOnly = [this](std::string why) {
    db_.reset();
    values_.clear();
    state_ = OpenState::MemoryOnly;
    problem_ = std::move(why);
    Log::Error("key-value store: " + problem_ + "; nothing will be saved this run");
  };

  if (const auto err = EnsurePrivateDirectory(file_.parent_path().empty() ? "." : file_.parent_path());
      !err.empty()) {
    return becomeMemoryOnly(err);
  }
  std::error_code ec;
  // The file is made before SQLite sees it, because SQLite would create it with permissions that
  // depend on the umask. A zero-byte file opens as an empty database.
  if (!std::filesystem::exists(file_, ec)) {
    if (auto err = CreatePrivateFile(file_); !err.empty()) return becomeMemoryOnly(err);
  }

  bool wasEmpty = false;
  db_ = std::make_unique<Database>();
  OpenError error = db_->Open(file_, values_, wasEmpty);
  if (error.kind == Failure::None) {
    state_ = wasEmpty ? OpenState::Created : OpenState::Opened;
    return;
  }
  if (error.kind == Failure::Unavailable) return becomeMemoryOnly(error.text);

  // The file is not a readable store. Keep it for a post-mortem, and move its write-ahead
  // log with it: left in place, SQLite would replay it into the new file.
  db_.reset();
  values_.clear();
  const auto aside = WithSuffix(file_, ".corrupt");
  std::filesystem::rename(file_, aside, ec);
  if (ec) std::filesystem::remove(file_, ec);
  std::filesystem::rename(WithSuffix(file_, "-wal"), WithSuffix(aside, "-wal"), ec);
  std::filesystem::remove(WithSuffix(file_, "-shm"), ec);
  Log::Error("key-value store: " + file_.string() + " is unreadable (" + error.text + "); it was moved to " +
             aside.string() + " and the saved settings and progress are lost");

  if (auto err = CreatePrivateFile(file_); !err.empty()) return becomeMemoryOnly(err);
  db_ = std::make_unique<Database>();
  // One retry only: a second failure of either kind ends in memory-only mode.
  OpenError retry = db_->Open(file_, values_, wasEmpty);
  if (retry.kind != Failure::None) return becomeMemoryOnly(retry.text);
  state_ = OpenState::Recreated;
  problem_ = std::move(error.text);
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  const auto* s = std::get_if<std::string>(&it->second);
  return s != nullptr ? *s : std::string(fallback);
}

std::int32_t KeyValueStore::GetInt(std::string_view key, std::int32_t fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v != nullptr ? *v : fallback;
}

bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

void KeyValueStore::SetInt(std::string_view key, std::int32_t value) { Set(key, value); }

// Stores first, then marks, so each key in dirty_ has a value for Flush to fetch. Ten writes to a
// key before a flush leave one mark, and one row is written with the last value.
void KeyValueStore::Set(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

std::optional<std::string> KeyValueStore::Flush() {
  // With nothing pending this succeeds even in memory-only mode.
  if (dirty_.empty()) return std::nullopt;
  if (!db_) return "not saved: " + problem_;

  sqlite3* h = db_->handle;
  sqlite3_stmt* stmt = db_->upsert;
  // The message is built first because the reset and the rollback can replace sqlite3_errmsg.
  // dirty_ is left alone, so the next Flush tries the same keys again.
  auto fail = [&](int rc, std::string_view what) -> std::optional<std::string> {
    std::string text = std::string(what) + ": " + sqlite3_errmsg(h) + " (" + sqlite3_errstr(rc) + ")";
    sqlite3_reset(stmt);
    db_->Exec("ROLLBACK");
    return text;
  };

  // IMMEDIATE takes the write lock now, so another writer is met here, after up to a second of
  // waiting, and not half-way through the keys.
  int rc = db_->Exec("BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return fail(rc, "cannot start a transaction");
  for (const auto& key : dirty_) {
    const Value& value = values_.at(key);
    // SQLITE_STATIC makes no copy: the key and the value must stay unchanged until the step is
    // over, which holds as the loop alters neither container.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* s = std::get_if<std::string>(&value)) {
      sqlite3_bind_text(stmt, 2, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
    } else {
      sqlite3_bind_int(stmt, 2, std::get<std::int32_t>(value));
    }
    rc = sqlite3_step(stmt);
    // A statement must be reset before it can be bound again; rc already holds the result of the
    // step.
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) return fail(rc, "cannot write " + key);
  }
  rc = db_->Exec("COMMIT");
  if (rc != SQLITE_OK) return fail(rc, "cannot commit");
  dirty_.clear();
  return std::nullopt;
}

}  // namespace engine
