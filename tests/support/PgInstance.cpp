#include "PgInstance.h"

#include "server/store/PgStore.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <glob.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pqxx/pqxx>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

extern char** environ;

namespace testsupport {
namespace {

constexpr const char* kTemplate = "pellumo_template";

// The folder of PostgreSQL's server programs: PELLUMO_PG_BIN when set, else Debian's (the newest
// version); "" when pg_ctl is not there.
std::string FindBinaries() {
  if (const char* given = std::getenv("PELLUMO_PG_BIN"); given && *given)
    return ::access((std::string(given) + "/pg_ctl").c_str(), X_OK) == 0 ? given : "";
  glob_t found{};
  std::string bin;
  if (::glob("/usr/lib/postgresql/*/bin/pg_ctl", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
    std::vector<std::string> paths(found.gl_pathv, found.gl_pathv + found.gl_pathc);
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    bin = std::filesystem::path(paths.back()).parent_path().string();
  }
  ::globfree(&found);
  return bin;
}

// initdb and pg_ctl refuse to run as root: then they run as the postgres user.
bool RunAsPostgres() { return ::geteuid() == 0; }

std::vector<std::string> AsServerUser(std::vector<std::string> argv) {
  if (!RunAsPostgres()) return argv;
  std::vector<std::string> wrapped{"/usr/sbin/runuser", "-u", "postgres", "--"};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

// Runs argv (no shell) with its output appended to `log`; returns the exit status, or -1. With
// `wait` false the child is left running (its standard input is `input`, or /dev/null) in a
// session of its own, so that it outlives its parent.
int Run(const std::vector<std::string>& argv, const std::string& log, bool wait = true, int input = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0)
    posix_spawn_file_actions_adddup2(&actions, input, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (!wait) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) return -1;
  if (!wait) return 0;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

unsigned short FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  unsigned short port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

std::string Tail(const std::string& path) {
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// The guard: waits until its owner is gone (the pipe on its standard input closes, the owner's
// pid is no more, or the folder was removed by a regular stop), then stops the server at once
// and removes the folder.
constexpr const char* kGuard = R"sh(
bin=$1; folder=$2; owner=$3; pipe=$4; shift 4
while [ -d "$folder" ]; do
  if [ "$pipe" = 1 ]; then
    read -r -t 1 _; rc=$?
    [ $rc -le 128 ] && break
  else
    sleep 1
  fi
  kill -0 "$owner" 2>/dev/null || break
done
if [ -d "$folder" ]; then
  "$@" "$bin/pg_ctl" -D "$folder/data" -m immediate stop
  rm -rf "$folder"
fi
)sh";

}  // namespace

std::unique_ptr<PgInstance> PgInstance::Launch(pid_t owner, bool owner_pipe, std::string* error) {
  const std::string bin = FindBinaries();
  if (bin.empty()) {
    *error = "PostgreSQL's server programs (pg_ctl in /usr/lib/postgresql/*/bin or PELLUMO_PG_BIN) are not "
             "installed; scripts/bootstrap installs the postgresql package";
    return nullptr;
  }
  const passwd* postgres = RunAsPostgres() ? ::getpwnam("postgres") : nullptr;
  if (RunAsPostgres() && !postgres) {
    *error = "running as root, and there is no postgres user to run PostgreSQL as";
    return nullptr;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "pellumo-pg-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    *error = "cannot make a temporary folder";
    return nullptr;
  }
  const std::string folder = pattern;
  if (postgres && ::chown(folder.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
    *error = "cannot give " + folder + " to the postgres user";
    std::filesystem::remove_all(folder);
    return nullptr;
  }
  const std::string log = folder + "/setup.log";
  const std::string data = folder + "/data";

  // The guard first, so that nothing started below outlives this process.
  std::vector<std::string> guard{"/bin/bash", "-c", kGuard, "pellumo-pg-guard", bin, folder, std::to_string(owner),
                                 owner_pipe ? "1" : "0"};
  if (RunAsPostgres()) guard.insert(guard.end(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
  int fds[2] = {-1, -1};
  if (owner_pipe && ::pipe2(fds, O_CLOEXEC) != 0) {
    *error = "cannot make a pipe";
    return nullptr;
  }
  // The guard's end of the pipe loses O_CLOEXEC as its standard input; ours stays open (and
  // close-on-exec) until this process ends.
  if (Run(guard, log, false, owner_pipe ? fds[0] : -1) != 0) {
    *error = "cannot start the guard process";
    return nullptr;
  }
  if (owner_pipe) ::close(fds[0]);

  if (Run(AsServerUser({bin + "/initdb", "-D", data, "-U", "postgres", "--auth=trust", "-E", "UTF8", "--locale=C",
                        "-N"}),
          log) != 0) {
    *error = "initdb failed: " + Tail(log);
    std::filesystem::remove_all(folder);
    return nullptr;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    const unsigned short port = FreePort();
    const std::string options = "-p " + std::to_string(port) + " -k " + folder +
                                " -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off "
                                "-c synchronous_commit=off -c max_connections=400";
    if (Run(AsServerUser({bin + "/pg_ctl", "-D", data, "-l", folder + "/server.log", "-w", "-t", "30", "-o", options,
                          "start"}),
            log) != 0)
      continue;
    auto instance = std::unique_ptr<PgInstance>(new PgInstance(port, folder, bin));
    try {
      pqxx::connection admin(instance->Url("postgres"));
      pqxx::nontransaction(admin).exec(std::string("CREATE DATABASE ") + kTemplate);
      // Migrated once here; every test's database is a copy.
      pellumo::server::PgStore::Options options;
      options.url = instance->Url(kTemplate);
      options.connections = 1;
      pellumo::server::PgStore migrate(options);
    } catch (const std::exception& e) {
      *error = std::string("cannot prepare the template database: ") + e.what();
      instance->Stop();
      return nullptr;
    }
    return instance;
  }
  *error = "PostgreSQL did not start: " + Tail(log) + Tail(folder + "/server.log");
  std::filesystem::remove_all(folder);
  return nullptr;
}

std::unique_ptr<PgInstance> PgInstance::Load(const std::string& state_file, std::string* why) {
  std::ifstream in(state_file);
  std::string kind;
  if (!(in >> kind)) {
    *why = "no PostgreSQL state file " + state_file;
    return nullptr;
  }
  if (kind != "running") {
    std::getline(in, *why);
    return nullptr;
  }
  unsigned short port = 0;
  std::string folder, bin;
  in >> port >> folder >> bin;
  return std::unique_ptr<PgInstance>(new PgInstance(port, folder, bin));
}

void PgInstance::Save(const std::string& state_file) const {
  std::ofstream(state_file) << "running " << port_ << " " << folder_ << " " << bin_ << "\n";
}

void PgInstance::Stop() {
  Run(AsServerUser({bin_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "immediate", "stop"}), "/dev/null");
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string PgInstance::Url(const std::string& database) const {
  return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

bool PgInstance::Answers() const {
  try {
    pqxx::connection admin(Url("postgres"));
    return admin.is_open();
  } catch (const std::exception&) {
    return false;
  }
}

std::string PgInstance::CreateDatabase() {
  static std::atomic<int> counter{0};
  const std::string name = "t_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  pqxx::connection admin(Url("postgres"));
  pqxx::nontransaction(admin).exec("CREATE DATABASE " + name + " TEMPLATE " + kTemplate);
  return name;
}

void PgInstance::DropDatabase(const std::string& database) {
  try {
    pqxx::connection admin(Url("postgres"));
    pqxx::nontransaction(admin).exec("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
  } catch (const std::exception&) {
    // The whole server goes at the end of the run anyway.
  }
}

PgInstance* PgInstance::Shared(std::string* why) {
  static std::mutex mutex;
  static std::unique_ptr<PgInstance> shared;
  static std::string reason;
  static bool tried = false;
  std::lock_guard lock(mutex);
  if (!tried) {
    tried = true;
    std::string state;
#ifdef PELLUMO_PG_STATE
    state = PELLUMO_PG_STATE;
#endif
    if (const char* given = std::getenv("PELLUMO_PG_STATE"); given && *given) state = given;
    bool fixtureSaysNone = false;
    if (!state.empty() && std::filesystem::exists(state)) {
      shared = Load(state, &reason);
      fixtureSaysNone = !shared;  // the run's fixture found no PostgreSQL: `reason` says why
      // A state file left by a run that was killed names a server that is gone.
      if (shared && !shared->Answers()) shared.reset();
    }
    // Else a server of this process's own, stopped by its guard when the process ends.
    if (!shared && !fixtureSaysNone) shared = Launch(::getpid(), true, &reason);
  }
  if (!shared && why) *why = reason;
  return shared.get();
}

}  // namespace testsupport
