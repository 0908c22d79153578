// A transaction of the PostgreSQL backend on one pooled connection: statements run prepared with
// their parameters (never spliced into the SQL), and every failure of the library or the server
// becomes a StoreError. Internal to server/store.
#pragma once

#include "server/store/PgConnection.h"
#include "server/store/Store.h"

#include <pqxx/pqxx>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace pellumo::server {

namespace pg {
// Bytes as lower-case hexadecimal and back: blobs travel as text and the SQL decodes them.
std::string Hex(std::string_view bytes);
std::string Unhex(std::string_view hex);
}  // namespace pg

class PgWork {
 public:
  // A write transaction first takes the database-wide write lock (a transaction-scoped advisory
  // lock), so writers of every process run one at a time, each seeing what the one before
  // committed. A read transaction reads one snapshot throughout.
  // `lock` false: a write transaction without the write lock, for a write whose unique key is
  // its whole guard (request nonces).
  PgWork(PgConnection& connection, bool write, std::atomic<bool>& failing, bool lock = true);
  ~PgWork();

  template <typename... Args>
  pqxx::result Run(const char* sql, Args&&... args) {
    try {
      return tx_->exec_prepared(connection_.Prepared(sql), std::forward<Args>(args)...);
    } catch (...) {
      Fail();
    }
  }

  // Runs SQL text of several statements and no parameters (the schema steps).
  void Script(const char* sql);

  void Commit();

  // The advisory lock key every write transaction takes ("pellumo" in ASCII).
  static constexpr long long kWriteLockKey = 0x70656c6c756d6fLL;

 private:
  // Rethrows the exception in flight as a StoreError, noting a lost connection or a server that
  // cannot take writes.
  [[noreturn]] void Fail();

  PgConnection& connection_;
  bool write_;
  std::atomic<bool>& failing_;
  std::unique_ptr<pqxx::transaction_base> tx_;
};

}  // namespace pellumo::server
