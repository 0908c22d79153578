// The operator console at /operator/: a small web page of ours (HTML, CSS and a little
// JavaScript, served from the binary, nothing from outside) over JSON endpoints.
//
//   GET  /operator/              the console, or the login form without a session
//   POST /operator/login         form field "token": the operator token; sets the session cookie
//   POST /operator/logout        ends the session
//   GET  /operator/console.css, /operator/console.js
//   GET  /operator/api/session   {"csrf": …}
//   GET  /operator/api/queue?state=N&kind=N   the review queue, with the payout accounts
//   GET  /operator/api/player?q=ID or part of a name   balances, recent commands, withdrawals
//                                (accounts masked), mail, quiz and battle figures
//   GET  /operator/api/figures   requests per minute by command, coins per day by source,
//                                withdrawals by state
//   GET  /operator/api/draws     the tables the draws register (AddDrawTable)
//   POST /operator/api/withdrawal  {"id", "action": "approve" | "pay" | "reject", "reason"}
//   POST /operator/api/mail        {"user_id", "subject", "content"}
//
// Everything but the login form and the two static files needs the session cookie; every POST
// but the login needs the session's CSRF token in the X-CSRF-Token header, a JSON body, and (when
// the browser sends one) an Origin of this server. Every page carries a Content-Security-Policy
// that allows only this server's own script and style, and is never cached. The console is off
// (404) until an operator token hash is configured.
#pragma once

#include "server/api/Services.h"
#include "server/http/HttpTypes.h"
#include "server/operator/ConsoleAuth.h"
#include "server/operator/RequestSeries.h"

#include <functional>
#include <string>
#include <vector>

namespace pellumo::server {

// A table the console shows as it is (every cell is text and is shown as text).
struct ConsoleTable {
  std::string title;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

class OperatorConsole {
 public:
  using DrawTable = std::function<ConsoleTable(StoreTx& tx, std::int64_t now)>;
  using PlayerTable = std::function<ConsoleTable(StoreTx& tx, int user_id)>;

  OperatorConsole(const Services& services, RequestSeries& series, bool tls);

  // Whether `path` is the console's (it answers 404 for those while it is off).
  static bool Owns(const std::string& path) { return path == "/operator" || path.rfind("/operator/", 0) == 0; }
  HttpResponse Handle(const HttpRequest& request, const std::string& client_address, std::int64_t now);

  // Tables of other subsystems: the draws' periods, seeds and winners; a player's battles. Call
  // while the server starts, before requests arrive.
  void AddDrawTable(DrawTable table) { drawTables_.push_back(std::move(table)); }
  void AddPlayerTable(PlayerTable table) { playerTables_.push_back(std::move(table)); }

 private:
  HttpResponse Page(const HttpRequest& request, std::int64_t now);
  HttpResponse LogIn(const HttpRequest& request, const std::string& client_address, std::int64_t now);
  HttpResponse Api(const HttpRequest& request, const std::string& session, std::int64_t now);
  HttpResponse Change(const HttpRequest& request, const wire::Json& body, std::int64_t now);

  wire::Json Queue(const HttpRequest& request);
  wire::Json Player(const HttpRequest& request, std::int64_t now);
  wire::Json Figures(std::int64_t now);
  wire::Json Draws(std::int64_t now);
  HttpResponse MoveWithdrawal(const wire::Json& body, std::int64_t now);
  HttpResponse SendOperatorMail(const wire::Json& body, std::int64_t now);

  const Services& s_;
  RequestSeries& series_;
  bool tls_;
  ConsoleAuth auth_;
  std::vector<DrawTable> drawTables_;
  std::vector<PlayerTable> playerTables_;
};

}  // namespace pellumo::server
