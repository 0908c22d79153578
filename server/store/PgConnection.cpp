#include "server/store/PgConnection.h"

#include "server/store/Store.h"

#include <pqxx/pqxx>

#include <algorithm>

namespace pellumo::server {

PgConnection::PgConnection(const std::string& url, int lock_timeout_ms) {
  try {
    connection_ = std::make_unique<pqxx::connection>(url);
    pqxx::nontransaction(*connection_).exec("SET lock_timeout = " + std::to_string(std::max(0, lock_timeout_ms)));
  } catch (const std::exception& e) {
    // libpq's message names host and port, never the password.
    throw StoreError(std::string("cannot connect to PostgreSQL: ") + e.what());
  }
}

PgConnection::~PgConnection() = default;

const std::string& PgConnection::Prepared(const char* sql) {
  auto it = prepared_.find(sql);
  if (it != prepared_.end()) return it->second;
  std::string name = "s" + std::to_string(prepared_.size());
  connection_->prepare(name, sql);
  return prepared_.emplace(sql, std::move(name)).first->second;
}

}  // namespace pellumo::server
