// The operator console in a real browser: two players with submitted cash-outs (one of them
// named with markup and a script), tests/operator/console_test.js logs in with headless Chromium,
// approves one and rejects the other, and this side checks that the server changed exactly that:
// the states, the coins back, the mail. Screenshots go to <build>/screenshots/operator/.
#include "ServerFixture.h"

#include "server/operator/ConsoleAuth.h"
#include "server/rules/ReviewQueue.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace pellumo::server::test {
namespace {

constexpr const char* kToken = "a long operator token for the browser test";
constexpr const char* kScriptName = "<img src=x onerror=\"window.__pwned=1\"><script>window.__pwned=2</script>";

// Runs `argv`, its output into `log`, for at most `seconds`; the exit code (-1 when it was killed).
int RunProcess(const std::vector<std::string>& argv, const std::string& log, int seconds) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return -2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(OperatorBrowser, ApprovesOneRejectsAnotherAndShowsWhatPlayersWroteAsText) {
  const std::string script = std::string(PELLUMO_SOURCE_DIR) + "/tests/operator/console_test.js";
  ASSERT_TRUE(std::filesystem::exists(std::string(PELLUMO_SOURCE_DIR) + "/tests/operator/node_modules/puppeteer-core"))
      << "scripts/bootstrap installs tests/operator's npm packages";

  GameConfig config = TestConfig();
  config.operator_console.token_hash = ConsoleAuth::HashToken(kToken);
  config.player.start_coin = 200000;
  ServerFixture fixture(config);

  struct Made {
    std::unique_ptr<Player> player;
    std::int64_t withdrawal = 0;
    std::string account;
  };
  auto make = [&](const std::string& name, const std::string& account, int amount, int cost) {
    Made m{std::make_unique<Player>(fixture), 0, account};
    EXPECT_EQ(m.player->Call(CmdEnum::LOGIN, {{"facebook_id", 5}, {"facebook_nickname", name}}).code(), 0);
    const Answer answer = m.player->Call(CmdEnum::CASH_OUT, {{"paypal_account", account}, {"whatapp_account", "5"},
                                                             {"amount", amount}, {"cost", cost}});
    EXPECT_EQ(answer.code(), 0) << answer.json.dump();
    m.withdrawal = answer.data()["record_id"];
    return m;
  };
  Made approved = make("Ann", "ann.payee@example.com", 500, 50000);
  Made rejected = make(kScriptName, "mallory@example.com", 1000, 100000);

  const Json fixtureJson = {
      {"approve", {{"id", approved.withdrawal}, {"user_id", approved.player->user_id()}, {"account", approved.account},
                   {"coins_after", 200000 - 50000}}},
      {"reject", {{"id", rejected.withdrawal}, {"user_id", rejected.player->user_id()}, {"name", kScriptName},
                  {"account", rejected.account}, {"coins_after", 200000}}},
  };
  const std::string shots = std::string(PELLUMO_BINARY_DIR) + "/screenshots/operator";
  const std::string log = fixture.data_dir() + "/browser.log";
  const int code = RunProcess({"node", script, fixture.server().base_url(), kToken, fixtureJson.dump(), shots}, log, 120);
  EXPECT_EQ(code, 0) << ReadFile(log);

  // What the browser did, as the server and the players see it.
  auto coins = [](Player& p) { return p.Call(CmdEnum::CONFIG).data()["coin"].get<int>(); };
  auto mail = [](Player& p) {
    std::vector<std::string> subjects;
    const Answer answer = p.Call(CmdEnum::MESSAGE, {{"page_name", 1}, {"page_size", 10}});
    EXPECT_EQ(answer.code(), 0) << answer.json.dump();
    for (const auto& m : answer.data()["list"])
      subjects.push_back(m["subject"]);
    return subjects;
  };
  EXPECT_EQ(coins(*approved.player), 150000);
  EXPECT_EQ(coins(*rejected.player), 200000);
  EXPECT_EQ(mail(*approved.player),
            (std::vector<std::string>{"Thank you", "Withdrawal approved", "Withdrawal submitted", "Welcome to Pellumo!"}));
  EXPECT_EQ(mail(*rejected.player),
            (std::vector<std::string>{"Withdrawal rejected", "Withdrawal submitted", "Welcome to Pellumo!"}));
}

}  // namespace
}  // namespace pellumo::server::test
