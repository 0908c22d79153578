// One connection of the PostgreSQL backend with the statements it has prepared. Internal to
// server/store (PgStore and PgWork).
#pragma once

#include <pqxx/pqxx>

#include <memory>
#include <string>
#include <unordered_map>

namespace pellumo::server {

class PgConnection {
 public:
  // Connects; throws StoreError (without the URL, which may hold a password) on failure. A lock
  // (the write lock among them) not had within `lock_timeout_ms` fails its statement.
  PgConnection(const std::string& url, int lock_timeout_ms);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  pqxx::connection& raw() { return *connection_; }

  // The name of `sql` prepared on this connection, preparing it on first use. Every statement is
  // a string constant of the backend's files, so its address names it.
  const std::string& Prepared(const char* sql);

  // Set when the server went away under a statement: the pool opens a new connection instead.
  bool broken() const { return broken_; }
  void MarkBroken() { broken_ = true; }

 private:
  std::unique_ptr<pqxx::connection> connection_;
  std::unordered_map<const char*, std::string> prepared_;
  bool broken_ = false;
};

}  // namespace pellumo::server
