// The operator console's doors and pages, through the server's HTTP handler: the token login and
// its limit, the session cookie, the CSRF token on every change, the review queue with whole
// accounts and the player page with masked ones, the figures, the tables other subsystems add,
// and a log that never holds a payout account.
#include "ServerFixture.h"

#include "server/api/Services.h"
#include "server/operator/OperatorConsole.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace pellumo::server::test {
namespace {

constexpr const char* kToken = "correct horse battery staple 42";

const std::string& TokenHash() {
  static const std::string hash = ConsoleAuth::HashToken(kToken);  // Argon2id: made once
  return hash;
}

GameConfig ConsoleConfig() {
  GameConfig config = TestConfig();
  config.operator_console.token_hash = TokenHash();
  config.operator_console.session_minutes = 30;
  config.operator_console.login_attempts_per_minute = 5;
  config.player.start_coin = 200000;
  config.withdraw.max_per_player_per_day = 5;
  return config;
}

std::string HeaderOf(const HttpResponse& response, const std::string& name) {
  for (const auto& [key, value] : response.headers)
    if (key == name) return value;
  return "";
}

class Console : public BackendTest {
 protected:
  explicit Console(GameConfig config = ConsoleConfig()) : log_(std::tmpfile()), fixture_(config, log_) {}
  ~Console() override { std::fclose(log_); }

  HttpResponse Send(const std::string& method, const std::string& target, const std::string& body = "",
                    std::vector<std::pair<std::string, std::string>> headers = {}) {
    HttpRequest request;
    request.method = method;
    const auto q = target.find('?');
    request.path = target.substr(0, q);
    if (q != std::string::npos) request.query = target.substr(q + 1);
    request.body = body;
    request.remote_address = remote_;
    request.headers = std::move(headers);
    request.headers.emplace_back("host", "127.0.0.1:" + std::to_string(fixture_.port()));
    if (!cookie_.empty()) request.headers.emplace_back("cookie", "theme=dark; " + cookie_);
    return fixture_.server().Handle(request);
  }
  HttpResponse LogIn(const std::string& token) {
    std::string form = "token=";
    for (const char c : token) form += c == ' ' ? std::string("+") : std::string(1, c);
    HttpResponse response = Send("POST", "/operator/login", form, {{"content-type", "application/x-www-form-urlencoded"}});
    const std::string set = HeaderOf(response, "Set-Cookie");
    if (!set.empty()) cookie_ = set.substr(0, set.find(';'));
    return response;
  }
  std::string Csrf() { return Json::parse(Send("GET", "/operator/api/session").body)["csrf"]; }
  HttpResponse Post(const std::string& path, const Json& body, const std::string& csrf,
                    const std::string& type = "application/json") {
    return Send("POST", path, body.dump(), {{"content-type", type}, {"x-csrf-token", csrf}});
  }
  Json Get(const std::string& path) {
    const HttpResponse response = Send("GET", path);
    EXPECT_EQ(response.status, 200) << path << " " << response.body;
    return Json::parse(response.body, nullptr, false);
  }
  // A player with the social login and a submitted $5 cash-out; returns its withdrawal id.
  std::int64_t CashOut(Player& player, const std::string& account) {
    EXPECT_EQ(player.Call(CmdEnum::LOGIN, {{"facebook_id", 99}, {"facebook_nickname", "<b>Nina</b>"}}).code(), 0);
    const Answer answer = player.Call(CmdEnum::CASH_OUT, {{"paypal_account", account}, {"whatapp_account", "99"},
                                                          {"amount", 500}, {"cost", 50000}, {"withdraw_type", 2},
                                                          {"payment_type", 1}});
    EXPECT_EQ(answer.code(), 0) << answer.json.dump();
    return answer.data()["record_id"];
  }
  std::string Log() {
    std::fflush(log_);
    std::rewind(log_);
    std::stringstream text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, log_)) text.write(buffer, static_cast<std::streamsize>(n));
    return text.str();
  }

  std::FILE* log_;
  ServerFixture fixture_;
  std::string cookie_;
  std::string remote_ = "127.0.0.1";
};

INSTANTIATE_BACKENDS(Console);

TEST_P(Console, TheTokenOpensASessionWhoseCookieIsHttpOnlyAndStrict) {
  EXPECT_EQ(Send("GET", "/operator/api/queue").status, 401);
  const HttpResponse page = Send("GET", "/operator/");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("name=\"token\""), std::string::npos) << "without a session: the login form";
  EXPECT_NE(HeaderOf(page, "Content-Security-Policy").find("script-src 'self'"), std::string::npos);
  EXPECT_EQ(HeaderOf(page, "Cache-Control"), "no-store");
  EXPECT_EQ(HeaderOf(page, "X-Frame-Options"), "DENY");

  const HttpResponse wrong = LogIn("not the token at all");
  EXPECT_EQ(wrong.status, 403);
  EXPECT_EQ(HeaderOf(wrong, "Set-Cookie"), "");
  EXPECT_NE(wrong.body.find("That token is not right."), std::string::npos);

  const HttpResponse right = LogIn(kToken);
  EXPECT_EQ(right.status, 303);
  EXPECT_EQ(HeaderOf(right, "Location"), "/operator/");
  const std::string cookie = HeaderOf(right, "Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("Path=/operator"), std::string::npos) << cookie;
  EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "plain HTTP here: a Secure cookie would never come back";
  EXPECT_NE(Send("GET", "/operator/").body.find("console.js"), std::string::npos) << "with a session: the console";
  EXPECT_EQ(Csrf().size(), 64u);

  // Idle past the session's minutes: logged out. A made-up cookie is nobody's.
  fixture_.Advance(31 * 60);
  EXPECT_EQ(Send("GET", "/operator/api/queue").status, 401);
  cookie_ = std::string(ConsoleAuth::kCookie) + "=" + std::string(64, 'a');
  EXPECT_EQ(Send("GET", "/operator/api/queue").status, 401);
}

TEST_P(Console, LoginsAreLimitedPerAddress) {
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LogIn("wrong " + std::to_string(i)).status, 403);
  EXPECT_EQ(LogIn(kToken).status, 429) << "even the right token waits";
  remote_ = "127.0.0.2";
  EXPECT_EQ(LogIn(kToken).status, 303);
}

TEST_P(Console, EveryChangeNeedsTheSessionsCsrfTokenAndJsonFromThisSite) {
  Player player(fixture_);
  const std::int64_t id = CashOut(player, "nina@example.com");
  ASSERT_EQ(LogIn(kToken).status, 303);
  const std::string csrf = Csrf();
  const Json approve = {{"id", id}, {"action", "approve"}};
  EXPECT_EQ(Post("/operator/api/withdrawal", approve, "").status, 403);
  EXPECT_EQ(Post("/operator/api/withdrawal", approve, std::string(64, '0')).status, 403);
  EXPECT_EQ(Post("/operator/api/withdrawal", approve, csrf, "application/x-www-form-urlencoded").status, 415);
  EXPECT_EQ(Send("POST", "/operator/api/withdrawal", approve.dump(),
                 {{"content-type", "application/json"}, {"x-csrf-token", csrf}, {"origin", "https://evil.example"}})
                .status,
            403);
  EXPECT_EQ(Get("/operator/api/queue?state=1")["withdrawals"].size(), 1u) << "nothing was approved";

  const HttpResponse done = Post("/operator/api/withdrawal", approve, csrf);
  ASSERT_EQ(done.status, 200) << done.body;
  EXPECT_EQ(Json::parse(done.body)["withdrawal"]["state"], "approved");
  EXPECT_EQ(Post("/operator/api/withdrawal", approve, csrf).status, 409) << "approved once";
  EXPECT_EQ(Post("/operator/api/withdrawal", {{"id", 999}, {"action", "pay"}}, csrf).status, 404);
  EXPECT_EQ(Post("/operator/api/withdrawal", {{"id", id}, {"action", "reject"}}, csrf).status, 409) << "a reason is needed";
  EXPECT_EQ(Post("/operator/api/withdrawal", {{"id", "1; DROP TABLE users"}, {"action", "pay"}}, csrf).status, 400);

  // A mail from the operator reaches the player's list.
  EXPECT_EQ(Post("/operator/api/mail", {{"user_id", player.user_id()}, {"subject", "Hi"}, {"content", "Thanks!"}}, csrf).status, 200);
  EXPECT_EQ(Post("/operator/api/mail", {{"user_id", player.user_id()}, {"subject", ""}, {"content", "x"}}, csrf).status, 400);
  const Json mail = player.Call(CmdEnum::MESSAGE, {{"page_name", 1}, {"page_size", 5}}).data()["list"];
  EXPECT_EQ(mail[0]["subject"], "Hi");
  EXPECT_EQ(mail[1]["subject"], "Withdrawal approved");

  // Logging out ends the session and needs the token too.
  EXPECT_EQ(Send("POST", "/operator/logout", "", {{"x-csrf-token", "x"}}).status, 403);
  EXPECT_EQ(Send("POST", "/operator/logout", "", {{"x-csrf-token", csrf}}).status, 200);
  EXPECT_EQ(Send("GET", "/operator/api/queue").status, 401);
}

TEST_P(Console, TheQueueShowsTheWholeAccountThePlayerPageAMaskedOneAndTheLogNeither) {
  Player player(fixture_);
  const std::int64_t id = CashOut(player, "nina.private@example.com");
  ASSERT_EQ(LogIn(kToken).status, 303);
  const Json row = Get("/operator/api/queue")["withdrawals"][0];
  EXPECT_EQ(row["id"], id);
  EXPECT_EQ(row["account"], "nina.private@example.com");
  EXPECT_EQ(row["name"], "<b>Nina</b>") << "names are data, sent as they are and shown as text";
  EXPECT_EQ(row["amount"], "$5");
  EXPECT_EQ(row["state"], "submitted");

  const Json found = Get("/operator/api/player?q=" + std::to_string(player.user_id()))["player"];
  EXPECT_EQ(found["withdrawals"][0]["account"], "ni***@ex***.com");
  EXPECT_EQ(found["balances"]["coin"], 200000 - 50000);
  EXPECT_EQ(found["recent_commands"][0]["command"], "CASH_OUT");
  EXPECT_EQ(found["mail"][0]["subject"], "Withdrawal submitted");
  EXPECT_EQ(found["battle"], Json::parse(R"({"dan":1,"star":1,"wins":0,"losses":0,"draws":0,"win_streak":0})"));
  // By name: the text is matched as it is, not as a pattern.
  EXPECT_EQ(Get("/operator/api/player?q=%3Cb%3ENina")["player"]["id"], player.user_id());
  EXPECT_TRUE(Get("/operator/api/player?q=%25")["player"].is_null());

  const std::string csrf = Csrf();
  ASSERT_EQ(Post("/operator/api/withdrawal", {{"id", id}, {"action", "reject"}, {"reason", "Wrong account"}}, csrf).status, 200);
  const std::string log = Log();
  EXPECT_NE(log.find("operator action"), std::string::npos);
  EXPECT_EQ(log.find("nina.private"), std::string::npos) << "a payout account never reaches the log";
  EXPECT_EQ(log.find(kToken), std::string::npos);
}

TEST_P(Console, TheFiguresCountRequestsCoinsByTheirSourceAndWithdrawalsByState) {
  Player player(fixture_);
  const std::int64_t first = CashOut(player, "nina@example.com");
  CashOut(player, "nina@example.com");
  ASSERT_EQ(LogIn(kToken).status, 303);
  ASSERT_EQ(Post("/operator/api/withdrawal", {{"id", first}, {"action", "reject"}, {"reason", "No"}}, Csrf()).status, 200);
  const Json figures = Get("/operator/api/figures");
  EXPECT_EQ(figures["minutes"].size(), 60u);
  const Json& cashOuts = figures["requests"]["CASH_OUT"];
  EXPECT_EQ(cashOuts.back(), 2) << "both cash-outs in the current minute";
  EXPECT_EQ(figures["withdrawals"], Json::parse(R"({"submitted":1,"approved":0,"paid":0,"rejected":1})"));
  std::map<std::string, std::pair<long long, long long>> today;
  for (const auto& c : figures["coins"]) today[c["source"]] = {c["paid"].back(), c["spent"].back()};
  EXPECT_EQ(today["CASH_OUT"], (std::pair<long long, long long>{0, 100000}));
  EXPECT_EQ(today["operator"], (std::pair<long long, long long>{50000, 0})) << "the rejection's coins back";
  EXPECT_EQ(figures["days"].size(), 14u);
}

TEST_P(Console, OtherSubsystemsAddTablesThatAreSentAsData) {
  ASSERT_EQ(LogIn(kToken).status, 303);
  // The dollar draw's own tables: every ticket's open period with its commitment and no seed yet.
  const Json own = Get("/operator/api/draws")["tables"];
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0]["title"], "Draw periods (times in the server day's zone)");
  EXPECT_EQ(own[0]["rows"].size(), fixture_.server().config().draw.tickets.size());
  for (const auto& row : own[0]["rows"]) {
    EXPECT_EQ(row[2], "staking");
    EXPECT_EQ(row[8].get<std::string>().size(), 64u) << "the seed's SHA-256";
    EXPECT_EQ(row[9], "(secret until the draw)");
  }
  EXPECT_EQ(own[1]["title"], "Draw prizes");
  EXPECT_TRUE(own[1]["rows"].empty());
  // Other subsystems add theirs while the server starts, as this test does here.
  fixture_.server().console().AddDrawTable([](StoreTx&, std::int64_t) {
    return ConsoleTable{"Periods", {"period", "seed"}, {{"7", "<script>alert(1)</script>"}}};
  });
  fixture_.server().console().AddPlayerTable([](StoreTx&, int user_id) {
    return ConsoleTable{"Battles", {"player"}, {{std::to_string(user_id)}}};
  });
  const Json draws = Get("/operator/api/draws")["tables"];
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[2], Json::parse(R"({"title":"Periods","columns":["period","seed"],"rows":[["7","<script>alert(1)</script>"]]})"));
  Player player(fixture_);
  const Json tables = Get("/operator/api/player?q=" + std::to_string(player.user_id()))["player"]["tables"];
  EXPECT_EQ(tables[0]["rows"][0][0], std::to_string(player.user_id()));
}

class ConsoleOff : public Console {
 protected:
  static GameConfig Off() {
    GameConfig config = ConsoleConfig();
    config.operator_console.token_hash = "";
    return config;
  }
  ConsoleOff() : Console(Off()) {}
};

INSTANTIATE_BACKENDS(ConsoleOff);

TEST_P(ConsoleOff, WithoutATokenHashThereIsNoConsole) {
  for (const char* path : {"/operator/", "/operator/api/queue", "/operator/console.js"})
    EXPECT_EQ(Send("GET", path).status, 404) << path;
  EXPECT_EQ(LogIn(kToken).status, 404);
}

}  // namespace
}  // namespace pellumo::server::test
