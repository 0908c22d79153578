// An installed copy runs on its own: `cmake --install` into a temporary prefix, the prefix moved
// to another folder, and the programs started from there in a folder of their own, with the
// source and build trees hidden behind an empty folder (in a mount namespace of their own, where
// the system allows one). Only the data found beside the programs can serve them then.

#include "protocol/wire/BodyCipher.h"
#include "protocol/wire/KeyFile.h"
#include "server/http/LoopbackClient.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using pellumo::server::LoopbackClient;
using testsupport::TempDir;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The command's exit status, -1 when it could not run or died of a signal.
int RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Whether this system lets an unprivileged process mount an empty folder over another in a
// namespace of its own (Debian allows it by default; some hosts and containers do not).
bool CanHideFolders(const fs::path& scratch) {
  std::error_code ec;
  fs::create_directories(scratch / "probe", ec);
  return RunCommand("unshare --mount --map-root-user sh -c 'mount -t tmpfs pellumo-hidden \"$0\"' " +
             Quoted(scratch / "probe") + " >/dev/null 2>&1") == 0;
}

// A program of the installed copy, started in `workDir` with standard output piped (read line by
// line) and standard error written to `errFile`. With `hide`, the source and build trees are
// covered by empty folders for it.
class Program {
 public:
  Program(const std::vector<std::string>& command, const fs::path& workDir, const fs::path& errFile, bool hide) {
    std::vector<std::string> argv;
    if (hide) {
      // The build folder is usually inside the source tree; then one mount covers both.
      argv = {"unshare", "--mount", "--map-root-user", "sh", "-c",
              "src=$1 bin=$2; shift 2; mount -t tmpfs pellumo-hidden \"$src\" || exit 97; "
              "case \"$bin\" in \"$src\"/*) ;; *) mount -t tmpfs pellumo-hidden \"$bin\" || exit 97 ;; esac; "
              "exec \"$@\"",
              "sh", fs::weakly_canonical(PELLUMO_SOURCE_DIR).string(),
              fs::weakly_canonical(PELLUMO_BINARY_DIR).string()};
    }
    argv.insert(argv.end(), command.begin(), command.end());
    int out[2];
    if (::pipe(out) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0) ::dup2(err, STDERR_FILENO);
      if (::chdir(workDir.c_str()) != 0) ::_exit(98);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~Program() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      Wait(std::chrono::seconds(5));
    }
    if (out_ >= 0) ::close(out_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The first line of standard output (empty at its end).
  std::string FirstLine() {
    std::string line;
    char c;
    while (::read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  void Signal(int sig) { ::kill(pid_, sig); }
  // The exit status, or nothing (the program killed) after `timeout`.
  std::optional<int> Wait(std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool reaped_ = false;
};

class InstalledCopy : public ::testing::Test {
 protected:
  // Installs the components into a prefix and moves it: a path the build compiled in that
  // pointed into the prefix would fail.
  void Install(const std::vector<std::string>& components) {
    const fs::path staged = root_ / "staged";
    for (const auto& component : components) {
      const fs::path log = root_ / ("install-" + component + ".log");
      ASSERT_EQ(RunCommand(std::string(PELLUMO_CMAKE_COMMAND) + " --install " + Quoted(PELLUMO_BINARY_DIR) + " --prefix " +
                    Quoted(staged) + " --component " + component + " --strip > " + Quoted(log) + " 2>&1"),
                0)
          << ReadFile(log);
    }
    fs::create_directories(root_ / "moved");
    prefix_ = root_ / "moved" / "pellumo";
    fs::rename(staged, prefix_);
    fs::create_directories(work_);
    // A temporary folder inside either tree would be hidden with it.
    const auto inside = [this](const char* tree) {
      const std::string base = fs::weakly_canonical(tree).string() + "/";
      return fs::weakly_canonical(root_.Path()).string().rfind(base, 0) == 0;
    };
    hide_ = !inside(PELLUMO_SOURCE_DIR) && !inside(PELLUMO_BINARY_DIR) && CanHideFolders(root_.Path());
    if (!hide_)
      std::cout << "[ NOTE     ] this system refuses a mount namespace: the source and build trees stay "
                   "reachable, only the moved prefix keeps compiled-in paths from serving\n";
  }

  TempDir root_;
  fs::path prefix_;
  fs::path work_ = root_ / "work";
  bool hide_ = false;
};

// The line of the server's log (logfmt) whose message is `msg`, which has spaces, or empty.
std::string LogLine(const std::string& log, const std::string& msg) {
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (line.find("msg=\"" + msg + "\"") != std::string::npos) return line;
  return {};
}

TEST_F(InstalledCopy, TheServerAnswersFromItsPrefixWithTheQuestionsInstalledBesideIt) {
  ASSERT_NO_FATAL_FAILURE(Install({"server", "common"}));
  const fs::path data = root_ / "server-data";
  const fs::path errors = root_ / "server.log";
  Program server({(prefix_ / "bin" / "pellumo-server").string(), "--port", "0", "--data", data.string()}, work_,
                 errors, hide_);
  const std::string first = server.FirstLine();
  ASSERT_EQ(first.rfind("listening on http://127.0.0.1:", 0), 0u) << first << "\n" << ReadFile(errors);
  const auto port = static_cast<unsigned short>(std::stoi(first.substr(first.rfind(':') + 1)));

  LoopbackClient client("127.0.0.1", port);
  const auto health = client.Send("GET", "/healthz", {}, "");
  ASSERT_TRUE(health.ok) << health.error;
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body, "ok\n");

  // A quiz game begins with a question of the installed bank.
  const auto keys = pellumo::wire::ReadKeyFile((data / pellumo::wire::kKeyFileName).string());
  ASSERT_TRUE(keys.ok) << keys.error;
  const pellumo::wire::BodyCipher cipher(keys.keys.body_key);
  const pellumo::wire::TkSigner signer(keys.keys.tk_key);
  Json form = {{"version_code", 6}, {"user_id", 0}, {"device_id", "installed-1"}, {"platform", 1},
               {"time", std::time(nullptr)}};
  const auto reg = Json::parse(
      client.Send("POST", "/user/register", {{"tk", signer.Sign("installed-1")}}, cipher.Encrypt(form.dump())).body,
      nullptr, false);
  ASSERT_EQ(reg.value("code", -1), 0) << reg.dump();
  form["user_id"] = reg["data"]["user_id"];
  const LoopbackClient::Headers headers{{"Authorization", reg["data"]["token"]}, {"tk", signer.Sign("installed-1")}};
  const auto start = Json::parse(client.Send("POST", "/game/reduce/energy", headers, cipher.Encrypt(form.dump())).body,
                                 nullptr, false);
  ASSERT_EQ(start.value("code", -1), 0) << start.dump();
  const Json& question = start["data"]["question"];
  const Json bank = Json::parse(ReadFile(prefix_ / "share/pellumo/questions.json"));
  bool inBank = false;
  for (const auto& q : bank)
    inBank = inBank || (q["id"] == question["question_id"] && q["desc"] == question["desc"]);
  EXPECT_TRUE(inBank) << question.dump();

  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(std::chrono::seconds(20)), 0);
  // The log names where the bank and the level table came from: the moved prefix.
  const std::string log = ReadFile(errors);
  const std::string share = (prefix_ / "share" / "pellumo").string();
  EXPECT_NE(LogLine(log, "question bank").find("path=" + share + "/questions.json"), std::string::npos) << log;
  EXPECT_NE(LogLine(log, "teaser level table").find("path=" + share + "/levels"), std::string::npos) << log;
  EXPECT_EQ(LogLine(log, "teaser level table").find("levels=0"), std::string::npos) << log;
}

TEST_F(InstalledCopy, TheClientReachesTheHubWithItsOwnServerAndResources) {
  ASSERT_NO_FATAL_FAILURE(Install({"client", "common"}));
  const fs::path data = root_ / "client-data";
  const fs::path errors = root_ / "client.log";
  Program client({(prefix_ / "bin" / "pellumo").string(), "--headless", "--frames", "300", "--data", data.string(),
                  "--screenshot", (root_ / "hub.png").string()},
                 work_, errors, hide_);
  ASSERT_EQ(client.Wait(std::chrono::seconds(120)), 0) << ReadFile(errors);
  // The hub was shown: its templates and the start-up chain against the server inside worked.
  bool hub = false;
  std::ifstream analytics(data / "analytics.jsonl");
  for (std::string line; std::getline(analytics, line);) {
    const Json j = Json::parse(line, nullptr, false);
    hub = hub || (j.is_object() && j.value("category", "") == "PellumoPage" && j.value("event", "") == "ga_pv");
  }
  EXPECT_TRUE(hub) << ReadFile(errors);
  EXPECT_TRUE(fs::exists(root_ / "hub.png"));
  // The server inside warns when its question bank or level table cannot be read.
  const std::string log = ReadFile(errors);
  EXPECT_EQ(log.find("question bank problem"), std::string::npos) << log;
  EXPECT_EQ(log.find("teaser level table unusable"), std::string::npos) << log;
}

}  // namespace
