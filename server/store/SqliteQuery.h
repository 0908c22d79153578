// The SQLite backend's connection and statement wrappers, shared by its files (SqliteStore.cpp
// and the query groups beside it). Internal to server/store.
#pragma once

#include "server/store/SqliteStore.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pellumo::server {

// One open database connection with its prepared statements.
class SqliteConnection {
 public:
  SqliteConnection(const std::string& path, const SqliteStore::Options& options, std::atomic<bool>& failing)
      : failing_(failing) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw StoreError("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, options.busy_timeout_ms);
    Exec("PRAGMA journal_mode=WAL");
    Exec(options.synchronous_full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    Exec("PRAGMA foreign_keys=ON");
    // Reads map the database file instead of copying its pages into each connection's cache.
    Exec("PRAGMA mmap_size=268435456");
  }
  ~SqliteConnection() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  void Exec(const char* sql) {
    char* error = nullptr;
    if (const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error); rc != SQLITE_OK) {
      const std::string message = error ? error : sqlite3_errmsg(db_);
      sqlite3_free(error);
      NoteFailure(rc);
      throw StoreError(std::string("sqlite: ") + message);
    }
  }

  // Failures that mean the storage itself cannot take writes (as opposed to a busy database).
  void NoteFailure(int rc) {
    switch (rc & 0xff) {
      case SQLITE_FULL:
      case SQLITE_IOERR:
      case SQLITE_READONLY:
      case SQLITE_CANTOPEN:
      case SQLITE_CORRUPT:
      case SQLITE_NOTADB:
        failing_ = true;
        break;
      default:
        break;
    }
  }
  void NoteWriteCommitted() { failing_ = false; }

  sqlite3_stmt* Prepare(const char* sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) {
      sqlite3_reset(it->second);
      sqlite3_clear_bindings(it->second);
      return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
      throw StoreError(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
    statements_.emplace(sql, stmt);
    return stmt;
  }

  sqlite3* db() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::atomic<bool>& failing_;
  // Keyed by the address of the SQL literal: every statement is a string constant of the SQLite
  // backend's files.
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

// A statement being run: bind by position from 1, step, read columns by position from 0.
class Query {
 public:
  Query(SqliteConnection& connection, const char* sql)
      : connection_(connection), db_(connection.db()), stmt_(connection.Prepare(sql)) {}
  ~Query() { sqlite3_reset(stmt_); }

  Query& Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  Query& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
  Query& Bind(int index, std::string_view text) {
    Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Query& BindBlob(int index, std::string_view bytes) {
    Check(sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
    return *this;
  }

  // True while a row is available.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    connection_.NoteFailure(rc);
    throw StoreError(std::string("sqlite step: ") + sqlite3_errmsg(db_));
  }
  // Runs a statement that returns no rows; returns the number of rows changed.
  int Run() {
    Step();
    return sqlite3_changes(db_);
  }

  std::int64_t Int64(int column) const { return sqlite3_column_int64(stmt_, column); }
  int Int(int column) const { return sqlite3_column_int(stmt_, column); }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) throw StoreError(std::string("sqlite bind: ") + sqlite3_errmsg(db_));
  }
  SqliteConnection& connection_;
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

}  // namespace pellumo::server
