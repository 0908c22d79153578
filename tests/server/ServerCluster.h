// Several pellumo-server processes on one database behind a round-robin relay, as an operator
// runs them behind a load balancer: each new connection goes to the next process in turn. The
// first process runs the battle rooms; the others are started with --battle-url pointing at it.
// The processes run on the real clock, so players' bodies carry the real time.
#pragma once

#include "ServerFixture.h"
#include "tests/support/TcpRelay.h"

#include <memory>
#include <string>
#include <vector>

namespace pellumo::server::test {

class ServerCluster : public ServerEndpoint {
 public:
  // `database`: "" = one SQLite file in a temporary folder, opened with server.shared_database;
  // otherwise a postgresql:// URL given to every process with --database.
  ServerCluster(GameConfig config, int processes, std::string database = "");
  ~ServerCluster() override;

  bool started() const { return relay_ != nullptr; }
  unsigned short port() const override { return relay_->port(); }  // the relay
  std::int64_t now() const override;

  int size() const { return static_cast<int>(processes_.size()); }
  // One process, reached directly, for a test that must know where a request lands.
  ServerEndpoint& process(int i) { return *endpoints_[static_cast<std::size_t>(i)]; }
  // Starts one more process on the database (not behind the relay); false when it did not start.
  bool StartProcess();

 private:
  struct Process;
  class Direct;
  TempDir dir_;
  std::string database_;
  std::string configPath_;
  std::vector<std::unique_ptr<Process>> processes_;
  std::vector<std::unique_ptr<ServerEndpoint>> endpoints_;
  std::unique_ptr<testsupport::TcpRelay> relay_;
};

}  // namespace pellumo::server::test
