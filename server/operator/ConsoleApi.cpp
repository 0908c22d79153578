// The operator console's JSON pages and its two changes (a withdrawal moved on, a mail sent).
#include "server/operator/OperatorConsole.h"

#include "server/rules/Mail.h"
#include "server/rules/ReviewQueue.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace pellumo::server {

using wire::Json;

namespace {

// A query parameter as an integer (0 when absent or not a number).
long long QueryInt(const std::string& query, const std::string& name) {
  std::size_t at = 0;
  while (at <= query.size()) {
    const auto end = query.find('&', at);
    const std::string pair = query.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (pair.rfind(name + "=", 0) == 0) {
      const std::string value = pair.substr(name.size() + 1);
      char* stop = nullptr;
      const long long n = std::strtoll(value.c_str(), &stop, 10);
      return stop && *stop == '\0' && !value.empty() ? n : 0;
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return 0;
}

// A query parameter decoded from percent-encoding ("" when absent).
std::string QueryText(const std::string& query, const std::string& name) {
  std::size_t at = 0;
  while (at <= query.size()) {
    const auto end = query.find('&', at);
    const std::string pair = query.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (pair.rfind(name + "=", 0) == 0) {
      std::string out;
      for (std::size_t i = name.size() + 1; i < pair.size(); ++i) {
        if (pair[i] == '+') {
          out += ' ';
        } else if (pair[i] == '%' && i + 2 < pair.size()) {
          out += static_cast<char>(std::strtol(pair.substr(i + 1, 2).c_str(), nullptr, 16));
          i += 2;
        } else {
          out += pair[i];
        }
      }
      return out;
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return "";
}

// "03-14" for a server day number.
std::string DayLabel(std::int64_t day) {
  using namespace std::chrono;
  const year_month_day date{sys_days{days{day}}};
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u", static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

Json TableJson(const ConsoleTable& table) {
  Json rows = Json::array();
  for (const auto& row : table.rows) rows.push_back(row);
  return {{"title", table.title}, {"columns", table.columns}, {"rows", rows}};
}

Json WithdrawalJson(const WithdrawalRow& w, bool fullAccount) {
  return {{"id", w.id},
          {"user_id", w.user_id},
          {"kind", KindName(w.kind)},
          {"amount", AmountText(w.cash, w.unit)},
          {"coins", w.coins},
          {"account", fullAccount ? w.account : MaskAccount(w.account)},
          {"state", StateName(w.state)},
          {"reason", w.reason},
          {"created_at", w.created_at},
          {"updated_at", w.updated_at}};
}

}  // namespace

Json OperatorConsole::Queue(const HttpRequest& request) {
  WithdrawalFilter filter;
  filter.state = static_cast<int>(QueryInt(request.query, "state"));
  filter.kind = static_cast<int>(QueryInt(request.query, "kind"));
  filter.limit = 200;
  auto tx = s_.store.Begin(false);
  Json rows = Json::array();
  for (const auto& w : tx->ListWithdrawals(filter)) {
    // The review row is where an operator pays from: the one place the account is shown whole.
    Json row = WithdrawalJson(w, true);
    const auto player = tx->LoadPlayer(w.user_id);
    row["name"] = player ? player->user_name : "";
    row["balance"] = player ? player->coin : 0;
    rows.push_back(std::move(row));
  }
  return {{"withdrawals", rows}};
}

Json OperatorConsole::Player(const HttpRequest& request, std::int64_t now) {
  const std::string q = QueryText(request.query, "q");
  auto tx = s_.store.Begin(false);
  int id = 0;
  Json matches = Json::array();
  if (!q.empty() && q.find_first_not_of("0123456789") == std::string::npos && q.size() < 10) {
    id = std::stoi(q);
  } else if (!q.empty() && q.size() <= 100) {
    const auto found = tx->FindPlayersByName(q, 20);
    for (const auto& r : found) matches.push_back({{"id", r.user_id}, {"name", r.user_name}});
    if (found.size() == 1) id = found.front().user_id;
  }
  Json out = {{"matches", matches}};
  const auto player = id ? tx->LoadPlayer(id) : std::nullopt;
  if (!player) {
    out["player"] = nullptr;
    return out;
  }
  PlayerRow p = *player;
  s_.Energy().Regenerate(p, now);
  Json recent = Json::array();
  for (const auto& c : series_.Recent(id)) recent.push_back({{"at", c.at}, {"command", c.command}, {"code", c.code}});
  Json withdrawals = Json::array();
  for (const auto& w : tx->ListWithdrawals({.user_id = id, .limit = 50})) withdrawals.push_back(WithdrawalJson(w, false));
  Json mail = Json::array();
  for (const auto& m : tx->ListMessages(id, 0, 20))
    mail.push_back({{"subject", m.subject}, {"content", m.content}, {"at", m.time_stamps}, {"read", m.is_read}});
  Json tables = Json::array();
  for (const auto& table : playerTables_) tables.push_back(TableJson(table(*tx, id)));
  const auto run = tx->LoadQuizRun(id);
  const BattleStatsRow battles = tx->LoadBattleStats(id);
  out["player"] = {
      {"id", p.user_id},
      {"name", p.user_name},
      {"created_at", p.created_at},
      {"social_login", p.facebook_id != 0},
      {"balances", {{"coin", p.coin}, {"lanterns", p.prop}, {"energy", p.energy}}},
      {"quiz", {{"right", p.success_number}, {"wrong", p.failed_number}, {"best_game", p.best_record},
                {"in_game", run.has_value()}, {"questions_this_game", run ? run->question_count : 0}}},
      {"battle", {{"dan", p.dan}, {"star", p.star}, {"wins", battles.wins}, {"losses", battles.losses},
                  {"draws", battles.draws}, {"win_streak", battles.win_repeat}}},
      {"teaser_level", p.teaser_level},
      {"recent_commands", recent},
      {"withdrawals", withdrawals},
      {"mail", mail},
      {"tables", tables},
  };
  return out;
}

Json OperatorConsole::Figures(std::int64_t now) {
  std::vector<std::int64_t> minutes;
  const auto perMinute = series_.PerMinute(now, minutes);
  Json requests = Json::object();
  for (const auto& [command, counts] : perMinute) requests[command] = counts;

  constexpr int kDays = 14;
  const std::int64_t today = s_.Today(now);
  auto tx = s_.store.Begin(false);
  Json days = Json::array();
  for (std::int64_t d = today - kDays + 1; d <= today; ++d) days.push_back(DayLabel(d));
  std::map<std::string, std::pair<std::vector<long long>, std::vector<long long>>> bySource;
  for (const auto& flow : tx->CoinFlows(today - kDays + 1)) {
    auto& [paid, spent] = bySource[flow.source];
    if (paid.empty()) {
      paid.assign(kDays, 0);
      spent.assign(kDays, 0);
    }
    const auto index = static_cast<std::size_t>(flow.day - (today - kDays + 1));
    if (index >= static_cast<std::size_t>(kDays)) continue;
    paid[index] += flow.paid;
    spent[index] += flow.spent;
  }
  Json coins = Json::array();
  for (const auto& [source, flows] : bySource)
    coins.push_back({{"source", source}, {"paid", flows.first}, {"spent", flows.second}});

  Json states = Json::object();
  for (int state = 1; state <= 4; ++state) states[StateName(state)] = 0;
  for (const auto& [state, count] : tx->CountWithdrawalsByState()) states[StateName(state)] = count;
  return {{"minutes", minutes}, {"requests", requests}, {"days", days}, {"coins", coins}, {"withdrawals", states}};
}

Json OperatorConsole::Draws(std::int64_t now) {
  auto tx = s_.store.Begin(false);
  Json tables = Json::array();
  for (const auto& table : drawTables_) tables.push_back(TableJson(table(*tx, now)));
  return {{"tables", tables}};
}

HttpResponse OperatorConsole::MoveWithdrawal(const Json& body, std::int64_t now) {
  const auto id = body.value("id", static_cast<std::int64_t>(0));
  const std::string action = body.value("action", "");
  const std::string reason = body.value("reason", "");
  if (id <= 0 || (action != "approve" && action != "pay" && action != "reject"))
    return HttpResponse{400, "application/json", Json{{"error", "Give a withdrawal id and approve, pay or reject."}}.dump()};
  // A rejection's coins going back are the operator's in the day's figures.
  LedgerScope ledger("operator", s_.Today(now));
  const ReviewQueue queue = s_.Queue();
  auto tx = s_.store.Begin(true);
  Result<WithdrawalRow> moved = action == "approve" ? queue.Approve(*tx, id, now)
                                : action == "pay"   ? queue.MarkPaid(*tx, id, now)
                                                    : queue.Reject(*tx, id, reason, now);
  if (!moved.ok()) {
    const int status = moved.failure().code == wire::ErrorCode::NOT_AVAILABLE ? 404 : 409;
    return HttpResponse{status, "application/json", Json{{"error", moved.failure().message}}.dump()};
  }
  tx->Commit();
  s_.log.Info("operator action", {{"action", action}, {"withdrawal", std::to_string(id)},
                                  {"state", StateName(moved.value().state)}});
  return HttpResponse{200, "application/json", Json{{"withdrawal", WithdrawalJson(moved.value(), true)}}.dump()};
}

HttpResponse OperatorConsole::SendOperatorMail(const Json& body, std::int64_t now) {
  const int userId = body.value("user_id", 0);
  const std::string subject = body.value("subject", "");
  const std::string content = body.value("content", "");
  if (userId <= 0 || subject.empty() || subject.size() > 80 || content.empty() || content.size() > 1000)
    return HttpResponse{400, "application/json",
                        Json{{"error", "A mail needs a player, a subject of 1 to 80 bytes and a text of 1 to 1000."}}.dump()};
  auto tx = s_.store.Begin(true);
  if (!tx->LoadPlayer(userId)) return HttpResponse{404, "application/json", Json{{"error", "There is no such player."}}.dump()};
  SendMail(*tx, userId, MailScenario::OPERATOR, subject, content, now);
  tx->Commit();
  s_.log.Info("operator mail", {{"user", std::to_string(userId)}});
  return HttpResponse{200, "application/json", Json{{"sent", true}}.dump()};
}

}  // namespace pellumo::server
