#include "server/store/PgWork.h"

namespace pellumo::server {

namespace pg {

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const unsigned char b : bytes) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 15]);
  }
  return hex;
}

std::string Unhex(std::string_view hex) {
  const auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(value(hex[i]) << 4 | value(hex[i + 1])));
  return bytes;
}

}  // namespace pg

PgWork::PgWork(PgConnection& connection, bool write, std::atomic<bool>& failing, bool lock)
    : connection_(connection), write_(write), failing_(failing) {
  try {
    if (write) {
      tx_ = std::make_unique<pqxx::work>(connection_.raw());
      if (lock) tx_->exec_prepared(connection_.Prepared("SELECT pg_advisory_xact_lock($1)"), kWriteLockKey);
    } else {
      tx_ = std::make_unique<pqxx::transaction<pqxx::repeatable_read, pqxx::read_only>>(connection_.raw());
    }
  } catch (...) {
    Fail();
  }
}

// Destroying an uncommitted transaction rolls it back (a transaction whose connection is gone is
// rolled back by the server).
PgWork::~PgWork() = default;

void PgWork::Script(const char* sql) {
  try {
    tx_->exec(sql);
  } catch (...) {
    Fail();
  }
}

void PgWork::Commit() {
  try {
    tx_->commit();
  } catch (...) {
    Fail();
  }
  if (write_) failing_ = false;
}

void PgWork::Fail() {
  // However the library reports it, a connection that is no longer open is replaced.
  if (!connection_.raw().is_open()) {
    connection_.MarkBroken();
    if (write_) failing_ = true;
  }
  try {
    throw;
  } catch (const pqxx::broken_connection& e) {
    connection_.MarkBroken();
    if (write_) failing_ = true;
    throw StoreError(std::string("postgresql: connection lost: ") + e.what());
  } catch (const pqxx::in_doubt_error& e) {
    connection_.MarkBroken();
    if (write_) failing_ = true;
    throw StoreError(std::string("postgresql: commit in doubt: ") + e.what());
  } catch (const pqxx::sql_error& e) {
    const std::string& state = e.sqlstate();
    // 53: out of disk, memory or connections; 58: I/O error; 25006: a read-only server;
    // 57P: the server is shutting down or restarting.
    if (state.rfind("53", 0) == 0 || state.rfind("58", 0) == 0 || state == "25006" || state.rfind("57P", 0) == 0) {
      if (write_) failing_ = true;
    }
    if (state.rfind("57P", 0) == 0) connection_.MarkBroken();
    throw StoreError(std::string("postgresql: ") + e.what());
  } catch (const StoreError&) {
    throw;
  } catch (const std::exception& e) {
    throw StoreError(std::string("postgresql: ") + e.what());
  }
}

}  // namespace pellumo::server
