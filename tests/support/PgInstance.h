// Test support: a throwaway PostgreSQL server (Debian's binaries) in a temporary folder on a free
// loopback port, with a migrated template database that each test copies into a clean database
// of its own. A guard process stops the server and removes the folder when its owner ends, even
// when the owner is killed.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace testsupport {

class PgInstance {
 public:
  // The server of this test run: the one the ctest fixture started (its state file: the
  // PELLUMO_PG_STATE environment variable, else the build's), else one started for this process
  // on first use and stopped when the process ends. Null, with `why` set, when no server can run
  // here (binaries missing).
  static PgInstance* Shared(std::string* why);

  // Starts a server whose guard stops it once process `owner` ends (or the folder is removed).
  // `owner_pipe`: the guard also stops when this process's end of a pipe closes (exit or kill).
  static std::unique_ptr<PgInstance> Launch(pid_t owner, bool owner_pipe, std::string* error);
  // The server a state file describes; null (with `why`) when the file says none could start.
  static std::unique_ptr<PgInstance> Load(const std::string& state_file, std::string* why);
  // Writes the state file another process's Load reads.
  void Save(const std::string& state_file) const;
  // Stops the server and removes its folder.
  void Stop();

  unsigned short port() const { return port_; }
  const std::string& folder() const { return folder_; }
  // True when the server takes connections.
  bool Answers() const;
  // The connection URL of `database`.
  std::string Url(const std::string& database) const;

  // A new database copied from the migrated template; returns its name.
  std::string CreateDatabase();
  // Drops `database`, disconnecting whoever is still connected.
  void DropDatabase(const std::string& database);

 private:
  PgInstance(unsigned short port, std::string folder, std::string bin)
      : port_(port), folder_(std::move(folder)), bin_(std::move(bin)) {}

  unsigned short port_;
  std::string folder_;
  std::string bin_;  // the folder of pg_ctl
};

}  // namespace testsupport
