/*
 * Answers the HTTP requests of the operator console, from the login form to the JSON endpoints.
 * Handle is the way in: it serves what needs no session, then lets a request through to Api only
 * with a live one. Api answers reads itself and passes a POST to Change once its CSRF token,
 * content type and body have been checked. ConsoleAuth holds the sessions, while the helpers at
 * the top build responses with the shared security headers and decode what the browser sends.
 */
#include "server/operator/OperatorConsole.h"

#include "server/operator/ConsoleAssets.h"

#include <cstdlib>

namespace pellumo::server {

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Only this server's own script and style, no frames, forms back to the console only.
constexpr const char* kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
    "form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

// The extra headers are appended, not merged, so a caller that passes one of the names below would
// send it twice.
Headers Secured(Headers more = {}) {
  Headers h{{"Content-Security-Policy", kPolicy},
            {"X-Content-Type-Options", "nosniff"},
            {"X-Frame-Options", "DENY"},
            {"Referrer-Policy", "same-origin"},
            {"Cache-Control", "no-store"}};
  h.insert(h.end(), more.begin(), more.end());
  return h;
}

// Invalid UTF-8 in a string is written as the replacement character. The strict default of dump
// would throw instead, and one badly encoded name would spoil the whole answer.
HttpResponse Json(int status, const wire::Json& body, Headers more = {}) {
  return HttpResponse{status, "application/json; charset=utf-8",
                      body.dump(-1, ' ', false, wire::Json::error_handler_t::replace), Secured(std::move(more))};
}

HttpResponse Error(int status, const std::string& message) { return Json(status, {{"error", message}}); }

HttpResponse Html(int status, std::string body, Headers more = {}) {
  return HttpResponse{status, "text/html; charset=utf-8", std::move(body), Secured(std::move(more))};
}

// The login form, with a message for a refused attempt. The message is ours, never input.
std::string LoginPage(const std::string& message) {
  // The message goes into the page unescaped, so it has to stay fixed text. Without the marker the
  // page is returned unchanged.
  std::string page(kLoginHtml);
  const std::string marker = "<!--message-->";
  if (const auto at = page.find(marker); at != std::string::npos)
    page.replace(at, marker.size(), message.empty() ? "" : "<p class=\"error\" role=\"alert\">" + message + "</p>");
  return page;
}

// Gives -1 for anything that is not a hex digit, which FormField uses to tell a real escape from a
// stray percent sign.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One field of an application/x-www-form-urlencoded body (or a query), decoded.
std::string FormField(std::string_view form, std::string_view name) {
  // Takes the first pair with this name and decodes only its value; the name is compared as sent.
  // A pair without "=" is passed over, and a missing field gives the same "" as an empty one.
  while (!form.empty()) {
    const auto end = form.find('&');
    const std::string_view pair = form.substr(0, end);
    const auto eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) {
      std::string out;
      const std::string_view value = pair.substr(eq + 1);
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '+') {
          out += ' ';
        } else if (value[i] == '%' && i + 2 < value.size() && HexValue(value[i + 1]) >= 0 &&
                   HexValue(value[i + 2]) >= 0) {
          // For "%2B" this is 2 * 16 + 11 = 43, a plus sign. Skipping both digits keeps the result
          // from being decoded again. A broken escape such as "%zz" or a final "%4" is kept as it
          // is.
          out += static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
          i += 2;
        } else {
          out += value[i];
        }
      }
      return out;
    }
    if (end == std::string_view::npos) break;
    form.remove_prefix(end + 1);
  }
  return "";
}

// A browser's Origin, when it sends one, must be this server (scheme, host and port).
bool SameOrigin(const HttpRequest& request, bool tls) {
  const std::string_view origin = request.Header("origin");
  if (origin.empty()) return true;
  const std::string expected = std::string(tls ? "https://" : "http://") + std::string(request.Header("host"));
  return origin == expected;
}

// The configured token hash; the environment's wins.
std::string TokenHash(const GameConfig& config) {
  const char* env = std::getenv("PELLUMO_OPERATOR_TOKEN_HASH");
  // A variable that is set but empty counts as unset, so it does not switch off a hash given in
  // the configuration.
  return env && *env ? std::string(env) : config.operator_console.token_hash;
}

}  // namespace

// Services and series are kept by reference and must outlive the console. The token hash is read
// once here, so changing the environment later has no effect.
OperatorConsole::OperatorConsole(const Services& services, RequestSeries& series, bool tls)
    : s_(services),
      series_(series),
      tls_(tls),
      auth_(TokenHash(services.config), services.config.operator_console.session_minutes,
            services.config.operator_console.login_attempts_per_minute) {}

HttpResponse OperatorConsole::Handle(const HttpRequest& request, const std::string& client_address,
                                     std::int64_t now) {
  // Tested before any path, so while the console is off even its style sheet and script answer
  // 404.
  if (!auth_.enabled()) return HttpResponse{404, "text/plain", "not found\n"};
  const std::string& path = request.path;
  if (path == "/operator") return Html(301, "", {{"Location", "/operator/"}});
  if (path == "/operator/console.css" && request.method == "GET")
    return HttpResponse{200, "text/css; charset=utf-8", std::string(kConsoleCss), Secured()};
  if (path == "/operator/console.js" && request.method == "GET")
    return HttpResponse{200, "text/javascript; charset=utf-8", std::string(kConsoleJs), Secured()};
  // Placed ahead of the login, which has no session yet and so no CSRF token to check.
  if (request.method == "POST" && !SameOrigin(request, tls_)) return Error(403, "This request comes from another site.");
  if (path == "/operator/login") {
    if (request.method != "POST") return Html(405, LoginPage(""));
    return LogIn(request, client_address, now);
  }

  const std::string session = ConsoleAuth::CookieValue(request.Header("cookie"), ConsoleAuth::kCookie);
  // Handled before the session check below, because a visitor without a session should get the
  // login form here and not a JSON error.
  if (path == "/operator/") {
    if (request.method != "GET") return Error(405, "Use GET.");
    return Page(request, now);
  }
  // Past this line a live session exists. The lookup also restarts its idle time, so every API
  // call keeps the operator logged in.
  if (!auth_.Session(session, now)) return Error(401, "Please log in.");
  if (path == "/operator/logout") {
    if (request.method != "POST" || !auth_.CheckCsrf(session, request.Header("x-csrf-token"), now))
      return Error(403, "The request carries no valid CSRF token.");
    // Removing the entry ends the session on the server even if the browser keeps the cookie. The
    // clearing cookie repeats the Path used at login, since a browser treats another path as
    // another cookie.
    auth_.LogOut(session);
    return Json(200, {{"ok", true}},
                {{"Set-Cookie", std::string(ConsoleAuth::kCookie) + "=; Path=/operator; Max-Age=0; HttpOnly; SameSite=Strict"}});
  }
  if (path.rfind("/operator/api/", 0) == 0) return Api(request, session, now);
  return Error(404, "There is no such page.");
}

HttpResponse OperatorConsole::Page(const HttpRequest& request, std::int64_t now) {
  const std::string session = ConsoleAuth::CookieValue(request.Header("cookie"), ConsoleAuth::kCookie);
  if (!auth_.Session(session, now)) return Html(200, LoginPage(""));
  return Html(200, std::string(kConsoleHtml));
}

HttpResponse OperatorConsole::LogIn(const HttpRequest& request, const std::string& client_address, std::int64_t now) {
  std::string session;
  std::string csrf;
  const std::string token = FormField(request.body, "token");
  switch (auth_.LogIn(token, client_address, now, session, csrf)) {
    case ConsoleAuth::Login::LIMITED:
      s_.log.Warn("operator login limited", {{"remote", client_address}});
      return Html(429, LoginPage("Too many attempts. Please wait a minute."));
    case ConsoleAuth::Login::WRONG:
      s_.log.Warn("operator login refused", {{"remote", client_address}});
      return Html(403, LoginPage("That token is not right."));
    case ConsoleAuth::Login::OK:
      break;
  }
  s_.log.Info("operator login", {{"remote", client_address}});
  // HttpOnly hides the id from scripts. The CSRF token is not sent here; a page gets it from
  // /operator/api/session.
  std::string cookie = std::string(ConsoleAuth::kCookie) + "=" + session + "; Path=/operator; HttpOnly; SameSite=Strict";
  // Browsers do not send a Secure cookie over plain HTTP, so it is added only when the server uses
  // TLS.
  if (tls_) cookie += "; Secure";
  // 303 makes the browser fetch the console with GET, so reloading the page does not post the
  // token again.
  return Html(303, "", {{"Location", "/operator/"}, {"Set-Cookie", cookie}});
}

HttpResponse OperatorConsole::Api(const HttpRequest& request, const std::string& session, std::int64_t now) {
  const std::string name = request.path.substr(std::string("/operator/api/").size());
  try {
    if (request.method == "GET") {
      if (name == "session") return Json(200, {{"csrf", *auth_.Session(session, now)}});
      if (name == "queue") return Json(200, Queue(request));
      if (name == "player") return Json(200, Player(request, now));
      if (name == "figures") return Json(200, Figures(now));
      if (name == "draws") return Json(200, Draws(now));
      return Error(404, "There is no such page.");
    }
    if (request.method != "POST") return Error(405, "Use GET or POST.");
    if (!auth_.CheckCsrf(session, request.Header("x-csrf-token"), now))
      return Error(403, "The request carries no valid CSRF token.");
    // A prefix test, so "application/json; charset=utf-8" passes too.
    if (request.Header("content-type").rfind("application/json", 0) != 0) return Error(415, "Send JSON.");
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and gets the 400 below.
    const wire::Json body = wire::Json::parse(request.body, nullptr, false);
    if (!body.is_object()) return Error(400, "The body is not a JSON object.");
    HttpResponse changed = Change(request, body, now);
    // Replaces whatever headers the action set, so every answer that comes back from Change
    // carries exactly the shared ones.
    changed.headers = Secured();
    return changed;
  } catch (const wire::Json::exception&) {
    return Error(400, "A field of the body has the wrong type.");
  } catch (const StoreError& e) {
    // The details go to the log; the browser gets only a general message.
    s_.log.Error("storage failure", {{"command", "operator " + name}, {"error", e.what()}});
    return Error(500, "The database failed; nothing was changed.");
  }
}

// Relies on Api for the session, CSRF and JSON object checks and repeats none of them, so it must
// not be called from elsewhere without them.
HttpResponse OperatorConsole::Change(const HttpRequest& request, const wire::Json& body, std::int64_t now) {
  if (request.path == "/operator/api/withdrawal") return MoveWithdrawal(body, now);
  if (request.path == "/operator/api/mail") return SendOperatorMail(body, now);
  return Error(404, "There is no such action.");
}

}  // namespace pellumo::server
