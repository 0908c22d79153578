// The standalone server killed with SIGKILL in the middle of a burst of writes comes back with
// every write it acknowledged (balances, stakes, withdrawals and paid battles alike); stopped with SIGTERM it exits cleanly after answering.
#include "BattleFixture.h"
#include "ServerFixture.h"


#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

namespace pellumo::server::test {
namespace {

// A pellumo-server child process on a free port; with `database`, on that PostgreSQL database
// (given by --database; tests may give it in the config file's server.database instead).
class ServerProcess {
 public:
  ServerProcess(const std::string& data, const std::string& config, const std::string& database = "") {
    int out[2];
    if (::pipe(out) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      const std::string binary = std::string(PELLUMO_BINARY_DIR) + "/server/pellumo-server";
      const std::string questions = std::string(PELLUMO_TEST_DATA) + "/questions.json";
      std::vector<const char*> args{binary.c_str(), "--port", "0", "--data", data.c_str(), "--config", config.c_str(),
                                    "--questions", questions.c_str(), "--log-level", "off"};
      if (!database.empty()) args.insert(args.end(), {"--database", database.c_str()});
      args.push_back(nullptr);
      ::execv(binary.c_str(), const_cast<char* const*>(args.data()));
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    const auto colon = line.rfind(':');
    if (line.rfind("listening on http://", 0) == 0 && colon != std::string::npos)
      port_ = static_cast<unsigned short>(std::stoi(line.substr(colon + 1)));
  }
  ~ServerProcess() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  unsigned short port() const { return port_; }
  void Signal(int signal) { ::kill(pid_, signal); }
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  unsigned short port_ = 0;
  bool reaped_ = false;
};

struct Written {
  std::string device;
  std::string token;
  int user_id = 0;
  bool signed_in = false;
};

// A client of the child process speaking the protocol with the test keys.
class ProcessClient {
 public:
  explicit ProcessClient(unsigned short port) : client_("127.0.0.1", port) {}
  Json Call(const std::string& path, const Json& form, const std::string& token, const std::string& device) {
    const auto response = client_.Send("POST", path, {{"Authorization", token}, {"tk", signer_.Sign(device)}},
                                       cipher_.Encrypt(form.dump()));
    if (!response.ok) return nullptr;
    return Json::parse(response.body, nullptr, false);
  }

 private:
  LoopbackClient client_;
  wire::BodyCipher cipher_{TestKeys().body_key};
  wire::TkSigner signer_{TestKeys().tk_key};
};

Json Form(int user, Json fields = Json::object()) {
  Json form = {{"version_code", 6}, {"user_id", user}, {"time", std::time(nullptr)}};
  for (const auto& item : fields.items()) form[item.key()] = item.value();
  return form;
}

// The server's config file; `database` goes into server.database.
std::string WriteConfig(const std::string& dir, const std::string& database, const Json& rules = Json::object()) {
  Json config = {{"server",
                  {{"rate_limit_per_second", 0}, {"register_per_minute", 0}, {"threads", 4}, {"database", database}}},
                 {"keys",
                  {{"body_key", wire::KeyToHex(TestKeys().body_key)},
                   {"tk_key", wire::KeyToHex(TestKeys().tk_key)},
                   {"offerwall_secret", wire::KeyToHex(TestKeys().offerwall_secret)}}}};
  config.merge_patch(rules);
  const std::string path = dir + "/config.json";
  std::ofstream(path) << config.dump();
  return path;
}

// Registers players and signs them in from several threads until the server stops answering.
std::vector<Written> Burst(unsigned short port, std::atomic<bool>& stop) {
  std::mutex mutex;
  std::vector<Written> written;
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      ProcessClient client(port);
      for (int i = 0; !stop; ++i) {
        Written w;
        w.device = "burst-" + std::to_string(t) + "-" + std::to_string(i) + "-" + std::to_string(::getpid());
        const Json reg = client.Call("/user/register", Form(0, {{"device_id", w.device}}), "", w.device);
        if (!reg.is_object() || reg["code"] != 0) return;
        w.token = reg["data"]["token"];
        w.user_id = reg["data"]["user_id"];
        const Json sign = client.Call("/game/signin/reward", Form(w.user_id, {{"day", 1}, {"ad_mutiple", 0}}), w.token, w.device);
        w.signed_in = sign.is_object() && sign["code"] == 0;
        std::lock_guard lock(mutex);
        written.push_back(w);
        if (!w.signed_in) return;
      }
    });
  for (auto& thread : threads) thread.join();
  return written;
}

void ExpectIntact(unsigned short port, const std::vector<Written>& written) {
  ProcessClient client(port);
  const int dayOne = GameConfig{}.sign.days[0].reward;
  int checked = 0;
  for (const auto& w : written) {
    const Json config = client.Call("/game/config", Form(w.user_id), w.token, w.device);
    ASSERT_TRUE(config.is_object());
    ASSERT_EQ(config["code"], 0) << w.device << " lost its registration";
    if (w.signed_in) {
      EXPECT_EQ(config["data"]["coin"], dayOne) << w.device << " lost its sign-in";
    }
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(written.size()));
}

class Restart : public BackendTest {};
INSTANTIATE_BACKENDS(Restart);

TEST_P(Restart, EveryAcknowledgedWriteSurvivesSigkill) {
  TempDir dir;
  TestDatabase db;
  const std::string config = WriteConfig(dir.path(), "");
  std::vector<Written> written;
  {
    ServerProcess server(dir.path() + "/data", config, db.url());
    ASSERT_NE(server.port(), 0);
    std::atomic<bool> stop{false};
    std::thread killer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      server.Signal(SIGKILL);
      stop = true;
    });
    written = Burst(server.port(), stop);
    killer.join();
    EXPECT_TRUE(WIFSIGNALED(server.Wait()));
  }
  ASSERT_GT(written.size(), 20u) << "the burst wrote too little to mean anything";
  ::testing::Test::RecordProperty("acknowledged_registrations", static_cast<int>(written.size()));
  ServerProcess again(dir.path() + "/data", config, db.url());
  ASSERT_NE(again.port(), 0);
  ExpectIntact(again.port(), written);
}

TEST_P(Restart, SigtermStopsCleanlyAndKeepsWhatWasAnswered) {
  TempDir dir;
  TestDatabase db;
  const std::string config = WriteConfig(dir.path(), "");
  std::vector<Written> written;
  {
    ServerProcess server(dir.path() + "/data", config, db.url());
    ASSERT_NE(server.port(), 0);
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      server.Signal(SIGTERM);
      stop = true;
    });
    written = Burst(server.port(), stop);
    stopper.join();
    const int status = server.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  ServerProcess again(dir.path() + "/data", config, db.url());
  ExpectIntact(again.port(), written);
}

// What one player owns: the balances CONFIG reports and the player's rows that money moved
// into (draw stakes, queued withdrawals, paid battle sessions).
struct Balance {
  int coin = 0, prop = 0, energy = 0;
  int staked = 0, stakes = 0, withdrawals = 0, battles = 0;
  bool operator==(const Balance&) const = default;
  Balance operator+(const Balance& d) const {
    return {coin + d.coin,     prop + d.prop,     energy + d.energy,          staked + d.staked,
            stakes + d.stakes, withdrawals + d.withdrawals, battles + d.battles};
  }
  Balance operator-(const Balance& d) const {
    return {coin - d.coin,     prop - d.prop,     energy - d.energy,          staked - d.staked,
            stakes - d.stakes, withdrawals - d.withdrawals, battles - d.battles};
  }
};
std::ostream& operator<<(std::ostream& out, const Balance& b) {
  return out << "{coin " << b.coin << ", lanterns " << b.prop << ", energy " << b.energy << ", staked " << b.staked
             << " in " << b.stakes << ", withdrawals " << b.withdrawals << ", battles " << b.battles << "}";
}

// The social login id each burst player withdraws to.
std::int64_t FacebookId(const Written& w) { return 7000000 + w.user_id; }

// The balance-moving commands a player repeats, each with the same effect every time.
struct Move {
  wire::CmdEnum cmd;
  const char* fields;
  bool social = false;  // the form names the player's social login
  bool prize = false;   // the form names one of the player's won prizes, a new one each time
};
constexpr Move kMoves[] = {
    {wire::CmdEnum::BUY_SHOP_ITEM, R"({"product_id": "hints_10", "token": "", "order_id": "", "payload": ""})"},
    {wire::CmdEnum::GAME_START, "{}"},
    {wire::CmdEnum::BET_DOLLAR_WIN, R"({"tickets_id": 1, "coin": 50})"},
    {wire::CmdEnum::TEASER_GET_TIP, "{}"},
    {wire::CmdEnum::CASH_OUT,
     R"({"package_name": "com.pellumo.game", "paypal_account": "burst@example.com", "amount": 500, "cost": 50000,
         "app_id": 2, "withdraw_type": 2, "payment_type": 1})",
     true},
    {wire::CmdEnum::BATTLE_MATCH, R"({"scene": 1})"},
    {wire::CmdEnum::DOLLAR_WIN_WITH_DRAW,
     R"({"package_name": "com.pellumo.game", "paypal_account": "burst@example.com", "withdraw_type": 2, "app_id": 2})",
     true, true},
    {wire::CmdEnum::BUY_SHOP_ITEM, R"({"product_id": "energy_10", "token": "", "order_id": "", "payload": ""})"},
};

// One player of the burst: what the server last confirmed (a CONFIG answer after the last
// acknowledged move), and the move sent after it, if any.
struct Ledger {
  Written who;
  Balance confirmed;
  int pending = -1;     // index into kMoves
  bool acked = false;   // the pending move was answered with success
  int confirmedMoves = 0;
  Balance effect[std::size(kMoves)];
  std::vector<int> prizes;  // won prizes not yet named by a withdrawal
};

Json MoveForm(const Move& move, Ledger& l) {
  Json fields = Json::parse(move.fields);
  if (move.social) fields["whatapp_account"] = std::to_string(FacebookId(l.who));
  if (move.prize) {
    fields["win_id"] = l.prizes.empty() ? 0 : l.prizes.back();
    if (!l.prizes.empty()) l.prizes.pop_back();
  }
  return Form(l.who.user_id, fields);
}

// Prizes of the first ticket won by `user` in drawn periods of their own. They are numbered below
// zero, so the draw's schedule, which follows the latest period, never meets them.
std::vector<int> PlantPrizes(Store& store, int user, int count) {
  std::vector<int> prizes;
  auto tx = store.Begin(true);
  for (int i = 0; i < count; ++i) {
    DrawPeriodRow period;
    period.ticket_id = 1;
    period.period = -(user * 1000 + i + 1);
    period.seed = std::string(64, 'a');
    period.seed_hash = std::string(64, 'b');
    period.opened_at = std::time(nullptr) - 7200;
    period.closes_at = period.draws_at = std::time(nullptr) - 3600;
    period.state = 2;
    period.bouns = 1;
    period.bouns_unit = "$";
    period.winner_seq = 1;
    period.winner_user_id = user;
    period.drawn_at = period.draws_at;
    tx->InsertDrawPeriod(period);
    DrawWinRow win;
    win.ticket_id = 1;
    win.period = period.period;
    win.user_id = user;
    win.bouns = 1;
    win.bouns_unit = "$";
    win.won_at = period.drawn_at;
    prizes.push_back(tx->InsertDrawWin(win));
  }
  tx->Commit();
  return prizes;
}

// The player's balances from a CONFIG answer and its rows from the server's database.
Balance Read(const Json& config, Store& store, int user) {
  const Json& d = config["data"];
  Balance b{d.value("coin", -1), d.value("prop", -1), d["energy"].value("energy", -1)};
  auto tx = store.Begin(false);
  const int period = tx->LatestStakedPeriod(user, 1);
  const DrawParticipantRow own = tx->PlayerDrawStake(user, 1, period);
  b.staked = own.coins;
  b.stakes = own.stakes;
  b.withdrawals = tx->CountOpenWithdrawals(user);
  for (const auto& s : tx->BattleSessionsInState(BattleSessionState::ISSUED, INT64_MAX, 100000))
    if (s.user_id == user) ++b.battles;
  return b;
}

std::unique_ptr<Store> OpenStore(const TestDatabase& db, const std::string& data) { return db.Open(data, 8); }

TEST_P(Restart, NoAcknowledgedBalanceChangeIsLostOrAppliedTwiceAcrossSigkill) {
  TempDir dir;
  TestDatabase db;
  // Energy that neither runs out nor comes back by itself, coins for every purchase, stake and
  // withdrawal, limits that the burst does not reach, and one weekly draw open all week.
  const std::string config = WriteConfig(
      dir.path(), db.url(),
      {{"player", {{"start_coin", 100000000}, {"start_prop", 1000000}, {"start_energy", 1000000}}},
       {"energy", {{"max_energy", 1000000}, {"regen_seconds", 86400}}},
       {"withdraw", {{"max_per_player_per_day", 100000}, {"max_open_per_player", 100000}, {"max_cash_per_day", 2000000000}}},
       {"draw",
        {{"max_stakes_per_player", 1000},
         {"tickets", Json::array({{{"id", 1}, {"bouns", 1}, {"bouns_unit", "$"}, {"icon_type", 1},
                                   {"bet_coins", {50, 100, 200}}, {"round_seconds", 7 * 86400}, {"draw_at_seconds", 0},
                                   {"staking_seconds", 7 * 86400}, {"house_weight", 10000}}})}}}});
  std::vector<Ledger> ledgers(6);
  {
    ServerProcess server(dir.path() + "/data", config);
    ASSERT_NE(server.port(), 0);
    const auto store = OpenStore(db, dir.path() + "/data");
    auto path = [](wire::CmdEnum cmd) { return std::string(wire::DisplayText(cmd)); };
    auto balance = [&](ProcessClient& client, const Written& w) -> std::optional<Balance> {
      const Json c = client.Call(path(wire::CmdEnum::CONFIG), Form(w.user_id), w.token, w.device);
      if (!c.is_object() || c["code"] != 0) return std::nullopt;
      return Read(c, *store, w.user_id);
    };
    // Each player's moves, measured once before the burst.
    for (std::size_t p = 0; p < ledgers.size(); ++p) {
      Ledger& l = ledgers[p];
      ProcessClient client(server.port());
      l.who.device = "ledger-" + std::to_string(p) + "-" + std::to_string(::getpid());
      const Json reg = client.Call(path(wire::CmdEnum::REGISTER), Form(0, {{"device_id", l.who.device}}), "", l.who.device);
      ASSERT_EQ(reg["code"], 0) << reg.dump();
      l.who.token = reg["data"]["token"];
      l.who.user_id = reg["data"]["user_id"];
      // Withdrawals need the social login they name.
      const Json login = client.Call(path(wire::CmdEnum::LOGIN), Form(l.who.user_id, {{"facebook_id", FacebookId(l.who)}}),
                                     l.who.token, l.who.device);
      ASSERT_EQ(login["code"], 0) << login.dump();
      l.prizes = PlantPrizes(*store, l.who.user_id, 200);
      auto before = balance(client, l.who);
      ASSERT_TRUE(before);
      for (std::size_t m = 0; m < std::size(kMoves); ++m) {
        const Json answer = client.Call(path(kMoves[m].cmd), MoveForm(kMoves[m], l), l.who.token, l.who.device);
        ASSERT_EQ(answer["code"], 0) << wire::MemberName(kMoves[m].cmd) << ": " << answer.dump();
        auto after = balance(client, l.who);
        ASSERT_TRUE(after);
        l.effect[m] = *after - *before;
        ASSERT_NE(l.effect[m], Balance{}) << wire::MemberName(kMoves[m].cmd) << " moves no balance";
        before = after;
      }
      l.confirmed = *before;
    }

    std::atomic<bool> stop{false};
    std::thread killer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      server.Signal(SIGKILL);
      stop = true;
    });
    std::vector<std::thread> threads;
    for (Ledger& l : ledgers)
      threads.emplace_back([&, port = server.port()] {
        ProcessClient client(port);
        for (int i = 0; !stop; ++i) {
          const int m = i % static_cast<int>(std::size(kMoves));
          l.pending = m;
          l.acked = false;
          const Json answer = client.Call(path(kMoves[m].cmd), MoveForm(kMoves[m], l), l.who.token, l.who.device);
          if (!answer.is_object()) return;
          if (answer["code"] != 0) {  // refused: it changed nothing
            l.pending = -1;
            return;
          }
          l.acked = true;
          const auto now = balance(client, l.who);
          if (!now) return;
          if (*now != l.confirmed + l.effect[m]) {  // the live server already disagrees
            ADD_FAILURE() << l.who.device << " after " << wire::MemberName(kMoves[m].cmd) << ": " << *now;
            return;
          }
          l.confirmed = *now;
          l.pending = -1;
          ++l.confirmedMoves;
        }
      });
    for (auto& t : threads) t.join();
    killer.join();
    EXPECT_TRUE(WIFSIGNALED(server.Wait()));
  }

  int confirmedMoves = 0;
  for (const Ledger& l : ledgers) confirmedMoves += l.confirmedMoves;
  ASSERT_GT(confirmedMoves, 20) << "the burst moved too little to mean anything";
  ServerProcess again(dir.path() + "/data", config);
  ASSERT_NE(again.port(), 0);
  const auto store = OpenStore(db, dir.path() + "/data");
  ProcessClient client(again.port());
  int moves = 0;
  for (const Ledger& l : ledgers) {
    const Json c = client.Call(std::string(wire::DisplayText(wire::CmdEnum::CONFIG)), Form(l.who.user_id), l.who.token,
                               l.who.device);
    ASSERT_EQ(c["code"], 0) << l.who.device << " lost its account";
    const Balance now = Read(c, *store, l.who.user_id);
    if (l.pending < 0) {
      EXPECT_EQ(now, l.confirmed) << l.who.device;
      continue;
    }
    const Balance applied = l.confirmed + l.effect[l.pending];
    const char* name = wire::MemberName(kMoves[l.pending].cmd).data();
    if (l.acked) {
      EXPECT_EQ(now, applied) << l.who.device << ": the acknowledged " << name << " was lost";
    } else {
      EXPECT_TRUE(now == l.confirmed || now == applied)
          << l.who.device << ": " << now << " is neither " << l.confirmed << " nor once " << name << " " << applied;
    }
    ++moves;
  }
  ::testing::Test::RecordProperty("moves_in_flight_at_the_kill", moves);
}

// Battles against the robot, each played to its result, while the server is killed: every result
// a player was sent is kept, and a battle in flight at the kill is either settled once or has its
// fee given back (as the restarted server does for battles left without a result), never both; a
// fee paid for a session that was not used yet leaves that session open.
TEST_P(Restart, ABattleResultIsKeptOnceAndABattleInFlightIsSettledOrRefundedAcrossSigkill) {
  TempDir dir;
  TestDatabase db;
  constexpr int kFee = 100;  // the first gold scene's
  const std::string config = WriteConfig(
      dir.path(), db.url(), {{"player", {{"start_coin", 1000000}}},
                   {"battle",
                    {{"match_wait_ms", 50}, {"intro_ms", 50}, {"second_ms", 20}, {"answer_grace_ms", 50},
                     {"first_ready_wait_ms", 1000}, {"ready_wait_ms", 1000}, {"max_events_per_second", 100}}},
                   {"ad_config", {{"battle_max_question_num", 1}, {"battle_double_score_min", 1}}}});
  struct Fighter {
    Written who;
    int confirmedCoin = 0, confirmedGames = 0;
    bool inFlight = false;  // a fee was charged and no result has come back yet
  };
  std::vector<Fighter> fighters(4);
  auto games = [](Store& store, int user) {
    const BattleStatsRow stats = store.Begin(false)->LoadBattleStats(user);
    return stats.wins + stats.losses + stats.draws;
  };
  {
    ServerProcess server(dir.path() + "/data", config);
    ASSERT_NE(server.port(), 0);
    const auto store = OpenStore(db, dir.path() + "/data");
    const std::string configPath(wire::DisplayText(wire::CmdEnum::CONFIG));
    for (std::size_t i = 0; i < fighters.size(); ++i) {
      Fighter& f = fighters[i];
      ProcessClient client(server.port());
      f.who.device = "fighter-" + std::to_string(i) + "-" + std::to_string(::getpid());
      const Json reg = client.Call(std::string(wire::DisplayText(wire::CmdEnum::REGISTER)),
                                   Form(0, {{"device_id", f.who.device}}), "", f.who.device);
      ASSERT_EQ(reg["code"], 0) << reg.dump();
      f.who.token = reg["data"]["token"];
      f.who.user_id = reg["data"]["user_id"];
      f.confirmedCoin = client.Call(configPath, Form(f.who.user_id), f.who.token, f.who.device)["data"]["coin"];
    }
    std::atomic<bool> stop{false};
    std::atomic<int> results{0};
    std::thread killer([&] {
      // Kill once the fighters have between them come back with a few results.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (results < 6 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // Then into the next battles, past their match and into their seats.
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      server.Signal(SIGKILL);
      stop = true;
    });
    std::vector<std::thread> threads;
    for (Fighter& f : fighters)
      threads.emplace_back([&, port = server.port()] {
        ProcessClient client(port);
        while (!stop) {
          f.inFlight = true;
          const Json match = client.Call(std::string(wire::DisplayText(wire::CmdEnum::BATTLE_MATCH)),
                                         Form(f.who.user_id, {{"scene", 1}}), f.who.token, f.who.device);
          if (!match.is_object() || match["code"] != 0) {
            if (match.is_object()) f.inFlight = false;  // refused: nothing was charged
            return;
          }
          BattleClient battle(port, match["data"]["session_id"]);
          if (!battle.Next(wire::kEventMatchOver, 3s)) return;
          battle.Ready(0);
          const auto question = battle.Next(wire::kEventQuestion, 3s);
          if (!question) return;
          battle.Answer((*question)["question"]["question_id"], (*question)["question"]["answer"]);
          for (;;) {  // ready for what follows once the question has closed
            const auto closed = battle.Next(wire::kEventAnswerResult, 3s);
            if (!closed) return;
            if (closed->value("end", 0) == 1) break;
          }
          battle.Ready((*question).value("current_topic_index", 1));
          const auto result = battle.Next(wire::kEventBattleResult, 3s);
          if (!result) return;
          const Json c = client.Call(configPath, Form(f.who.user_id), f.who.token, f.who.device);
          if (!c.is_object() || c["code"] != 0) return;
          f.confirmedCoin = c["data"]["coin"];
          f.confirmedGames = games(*store, f.who.user_id);
          f.inFlight = false;
          ++results;
        }
      });
    for (auto& t : threads) t.join();
    killer.join();
    EXPECT_TRUE(WIFSIGNALED(server.Wait()));
    ASSERT_GE(results.load(), 6) << "too few battles came back with a result to mean anything";
    ::testing::Test::RecordProperty("battle_results_before_the_kill", results.load());
  }
  ServerProcess again(dir.path() + "/data", config);
  ASSERT_NE(again.port(), 0);
  const auto store = OpenStore(db, dir.path() + "/data");
  ProcessClient client(again.port());
  int inFlight = 0, unused = 0, settled = 0;
  for (const Fighter& f : fighters) {
    const Json c = client.Call(std::string(wire::DisplayText(wire::CmdEnum::CONFIG)), Form(f.who.user_id), f.who.token,
                               f.who.device);
    ASSERT_EQ(c["code"], 0) << f.who.device << " lost its account";
    const int coin = c["data"]["coin"];
    const int played = games(*store, f.who.user_id);
    if (!f.inFlight) {
      EXPECT_EQ(coin, f.confirmedCoin) << f.who.device;
      EXPECT_EQ(played, f.confirmedGames) << f.who.device;
      continue;
    }
    ++inFlight;
    if (played == f.confirmedGames) {
      // Not settled: the fee came back, was never charged, or paid for a session not yet used,
      // which stays open to be played.
      int open = 0;
      for (const auto& row : store->Begin(false)->BattleSessionsInState(BattleSessionState::ISSUED, INT64_MAX, 1000))
        if (row.user_id == f.who.user_id) ++open;
      if (coin == f.confirmedCoin - kFee) {
        ++unused;
        EXPECT_EQ(open, 1) << f.who.device << ": an unsettled battle's fee was kept";
      } else {
        EXPECT_EQ(coin, f.confirmedCoin) << f.who.device;
        EXPECT_EQ(open, 0) << f.who.device << ": a session is open without its fee";
      }
    } else {  // settled once: the fee paid, the prize of a loss, a draw or a win
      ++settled;
      EXPECT_EQ(played, f.confirmedGames + 1) << f.who.device << " was settled more than once";
      const int gained = coin - (f.confirmedCoin - kFee);
      EXPECT_TRUE(gained == 0 || gained == kFee || gained == kFee * 190 / 100)
          << f.who.device << ": the settled battle paid " << gained << " for a fee of " << kFee;
    }
  }
  ::testing::Test::RecordProperty("battles_in_flight_at_the_kill", inFlight);
  ::testing::Test::RecordProperty("in_flight_settled", settled);
  ::testing::Test::RecordProperty("in_flight_with_an_unused_session", unused);
}

}  // namespace
}  // namespace pellumo::server::test
