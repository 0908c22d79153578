#include "server/store/PgConnection.h"

#include "server/store/Store.h"

#include <pqxx/pqxx>

namespace pellumo::server {

PgConnection::PgConnection(const std::string& url) {
  try {
    connection_ = std::make_unique<pqxx::connection>(url);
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
