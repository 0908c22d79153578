/*
 * Runs several real server processes on one shared database and puts a relay in front of them. The
 * constructor writes one configuration file with the test keys, starts the processes one after
 * another and hands their ports to the relay. Each start waits for the child's first line of
 * output, which tells the port. If a start fails, construction ends early and no relay exists.
 */
#include "ServerCluster.h"

#include "protocol/wire/KeyFile.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace pellumo::server::test {

namespace {

// Writes two lower-case digits for each byte, the high half first, so 0x0a becomes "0a".
std::string Hex(const wire::Key32& key) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const auto byte : key) {
    text.push_back(kDigits[static_cast<unsigned>(byte) >> 4]);
    text.push_back(kDigits[static_cast<unsigned>(byte) & 15]);
  }
  return text;
}

}  // namespace

// A child pellumo-server; the port is read from its first line ("listening on http://…:N").
struct ServerCluster::Process {
  // Stays at -1 when no child could be created, and port stays 0 whenever no usable first line
  // arrives.
  pid_t pid = -1;
  unsigned short port = 0;

  explicit Process(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) return;
    // The pointers lead into args, which must stay alive until execv. The list is built before
    // fork so that the child only makes plain system calls.
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    // With the parent's write end closed, a child that dies early ends this loop instead of
    // blocking it for good.
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    // The last colon is the one before the port; the one after "http" comes earlier.
    const auto colon = line.rfind(':');
    if (line.rfind("listening on http://", 0) == 0 && colon != std::string::npos)
      port = static_cast<unsigned short>(std::stoi(line.substr(colon + 1)));
  }
  ~Process() {
    // The check matters: kill with -1 would signal every process the user may reach.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
};

class ServerCluster::Direct : public ServerEndpoint {
 public:
  Direct(const ServerCluster& cluster, unsigned short port) : cluster_(cluster), port_(port) {}
  unsigned short port() const override { return port_; }
  std::int64_t now() const override { return cluster_.now(); }

 private:
  const ServerCluster& cluster_;
  unsigned short port_;
};

ServerCluster::ServerCluster(GameConfig config, int processes, std::string database)
    : database_(std::move(database)) {
  // The processes read the test keys from their configuration file.
  const wire::KeySet keys = TestKeys();
  config.keys.body_key = Hex(keys.body_key);
  config.keys.tk_key = Hex(keys.tk_key);
  config.keys.offerwall_secret = Hex(keys.offerwall_secret);
  if (database_.empty()) config.server.shared_database = true;
  configPath_ = dir_.path() + "/config.json";
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // process reads it.
  std::ofstream(configPath_) << wire::ToJson(config).dump(2);

  for (int i = 0; i < processes; ++i)
    if (!StartProcess()) return;
  std::vector<unsigned short> ports;
  for (const auto& process : processes_) ports.push_back(process->port);
  relay_ = std::make_unique<testsupport::TcpRelay>(ports);
}

bool ServerCluster::StartProcess() {
  std::vector<std::string> args = {std::string(PELLUMO_BINARY_DIR) + "/server/pellumo-server",
                                   "--port", "0", "--config", configPath_,
                                   "--questions", std::string(PELLUMO_TEST_DATA) + "/questions.json",
                                   "--log-level", "off"};
  // SQLite: every process opens the same file; a PostgreSQL database is named by its URL.
  args.insert(args.end(), {"--data", dir_.path() + "/data"});
  if (!database_.empty()) args.insert(args.end(), {"--database", database_});
  // The first process gets no battle URL; all later ones are pointed at it, so it must be started
  // first.
  if (!processes_.empty()) args.insert(args.end(), {"--battle-url", "http://127.0.0.1:" + std::to_string(processes_[0]->port)});
  processes_.push_back(std::make_unique<Process>(args));
  const unsigned short port = processes_.back()->port;
  if (port == 0) {
    ADD_FAILURE() << "pellumo-server process " << processes_.size() - 1 << " did not start";
    return false;
  }
  endpoints_.push_back(std::make_unique<Direct>(*this, port));
  return true;
}

ServerCluster::~ServerCluster() {
  // The relay goes first, while the servers it forwards to still run.
  relay_.reset();
  processes_.clear();
}

std::int64_t ServerCluster::now() const { return std::time(nullptr); }

}  // namespace pellumo::server::test
