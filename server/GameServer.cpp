/*
 * Assembles the game server and routes its requests. Create prepares what needs no network: data
 * directory, rules, keys, question bank, levels and store. Start then binds the port, builds the
 * services and the command table on top, and only then opens the gate for requests by setting
 * `ready`. A command passes from Handle through HandleCommand and the request gate to its handler,
 * and comes back as a JSON envelope whose code also feeds the metrics and the log. A separate
 * thread advances the draws until Stop joins it.
 */
#include "server/GameServer.h"

#include "engine/base/ProgramDir.h"
#include "protocol/wire/BodyCipher.h"
#include "protocol/wire/CmdEnum.h"
#include "protocol/wire/ErrorCode.h"
#include "protocol/wire/SendForm.h"
#include "server/api/CommandTable.h"
#include "server/api/DrawReader.h"
#include "server/api/DrawSchedule.h"
#include "server/api/Services.h"
#include "server/api/RequestGate.h"
#include "server/battle/BattleApi.h"
#include "server/battle/BattleServer.h"
#include "server/http/ClientAddress.h"
#include "server/http/HttpServer.h"
#include "server/operator/OperatorConsole.h"
#include "server/operator/RequestSeries.h"
#include "server/ops/RefusalLog.h"
#include "server/ops/StorageProbe.h"
#include "server/rules/PlayerRules.h"
#include "server/rules/QuestionBank.h"
#include "server/rules/Random.h"
#include "server/store/PgStore.h"
#include "server/store/SqliteStore.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <filesystem>

#ifndef PELLUMO_SERVER_DATA_DIR
// Fallbacks for a build that defines none of these paths. They are relative, so the source tree
// copies are then looked up from the working directory.
#define PELLUMO_SERVER_DATA_DIR "server/data"
#endif
#ifndef PELLUMO_LEVELS_DIR
#define PELLUMO_LEVELS_DIR "resources/levels"
#endif
#ifndef PELLUMO_INSTALLED_DATA_DIR
#define PELLUMO_INSTALLED_DATA_DIR "../share/pellumo"
#endif

namespace pellumo::server {

using wire::CmdEnum;
using wire::ErrorCode;

// An installed program (the server, or the client with the server inside) finds the data
// installed with it from its own folder; run from the build folder, the source tree's copies.
std::string DefaultQuestionsPath() {
  if (auto installed = engine::InstalledBeside(PELLUMO_INSTALLED_DATA_DIR "/questions.json")) return installed->string();
  return std::string(PELLUMO_SERVER_DATA_DIR) + "/questions.json";
}
std::string DefaultLevelsPath() {
  if (auto installed = engine::InstalledBeside(PELLUMO_INSTALLED_DATA_DIR "/levels")) return installed->string();
  return PELLUMO_LEVELS_DIR;
}

namespace {

std::int64_t SystemNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Builds the JSON body that command answers share: code, error and data. Failures keep HTTP status
// 200 unless the caller passes another, so a client has to read `code` to tell success from
// failure.
HttpResponse Envelope(ErrorCode code, const std::string& error, wire::Json data = wire::Json::object(), int status = 200) {
  wire::Json body = wire::Json::object();
  body["code"] = static_cast<int>(code);
  body["error"] = error;
  body["data"] = std::move(data);
  return HttpResponse{status, "application/json", body.dump()};
}

// Keys: given directly, else each from the environment, the config file, or the key file.
bool ResolveKeys(const ServerOptions& options, const GameConfig& config, wire::KeySet& keys, std::string& error) {
  // Keys handed over directly win outright: no environment variable, rules entry or key file is
  // looked at.
  if (options.keys) {
    keys = *options.keys;
    return true;
  }
  // One row per key. `configured` is a reference into the config, and `field` points to the KeySet
  // member to fill, so the loops below can treat the three keys alike.
  struct Source {
    const char* env;
    const std::string& configured;
    wire::Key32 wire::KeySet::*field;
    const char* name;
  };
  const Source sources[] = {
      {"PELLUMO_BODY_KEY", config.keys.body_key, &wire::KeySet::body_key, "body_key"},
      {"PELLUMO_TK_KEY", config.keys.tk_key, &wire::KeySet::tk_key, "tk_key"},
      {"PELLUMO_OFFERWALL_SECRET", config.keys.offerwall_secret, &wire::KeySet::offerwall_secret, "offerwall_secret"},
  };
  bool missing = false;
  bool found[3] = {false, false, false};
  for (std::size_t i = 0; i < 3; ++i) {
    const Source& source = sources[i];
    const char* env = options.read_environment ? std::getenv(source.env) : nullptr;
    // A variable that is set but empty counts as unset and leaves the choice to the config value.
    const std::string text = env && *env ? std::string(env) : source.configured;
    if (text.empty()) {
      missing = true;
      continue;
    }
    const auto key = wire::ParseHexKey(text);
    if (!key) {
      // A malformed key stops the start instead of falling back to the key file, which would
      // silently put a different key in use.
      error = std::string(source.name) + " must be 64 hexadecimal characters";
      return false;
    }
    keys.*(source.field) = *key;
    found[i] = true;
  }
  // The key file is read, or created, only when at least one key is still missing.
  if (!missing) return true;
  const auto file = wire::LoadOrCreateKeyFile((std::filesystem::path(options.data_dir) / wire::kKeyFileName).string());
  if (!file.ok) {
    error = file.error;
    return false;
  }
  // Fills just the gaps. With only PELLUMO_BODY_KEY set, `found` is {true, false, false}, so
  // body_key stays and the other two come from the file.
  for (std::size_t i = 0; i < 3; ++i)
    if (!found[i]) keys.*(sources[i].field) = file.keys.*(sources[i].field);
  return true;
}

}  // namespace

// The server's whole state. Members are destroyed in reverse order of declaration, so an object
// built from others stands after them: the gate and the services go before the store, keys and
// config they were given. Keep that order when adding a member.
struct GameServer::Impl {
  ServerOptions options;
  GameConfig config;
  wire::KeySet keys;
  std::unique_ptr<wire::BodyCipher> cipher;
  std::unique_ptr<wire::TkSigner> tk;
  QuestionBank bank;
  TeaserLevels levels;
  std::unique_ptr<Store> store;
  Logger log;
  Metrics metrics;
  RefusalLog refusals{log, metrics};
  std::unique_ptr<StorageProbe> probe;
  std::unique_ptr<RequestGate> gate;
  std::unique_ptr<Services> services;
  CommandTable table;
  RequestSeries series;
  std::unique_ptr<OperatorConsole> console;
  std::unique_ptr<HttpServer> http;
  // Destroyed first: connections the HTTP server handed over live in it.
  std::unique_ptr<BattleServer> battle;
  std::string publicUrl;
  std::atomic<bool> ready{false};  // set once the command table is complete
  // The dollar draw's clock, ticking about once a second on a thread of its own.
  std::unique_ptr<DrawSchedule> draws;
  std::thread drawTicker;
  std::mutex drawMutex;
  std::condition_variable drawWake;
  // Guarded by drawMutex; the ticker's wait tests it.
  bool drawStopping = false;

  explicit Impl(ServerOptions o) : options(std::move(o)), log(options.log_level, options.log_file) {}

  // Both clocks follow options.clock when it is set. It counts whole seconds, so a value of 100
  // gives 100000 from NowMs and the milliseconds stay at zero.
  std::int64_t Now() const { return options.clock ? options.clock() : SystemNowMs() / 1000; }
  std::int64_t NowMs() const { return options.clock ? options.clock() * 1000 : SystemNowMs(); }

  // `refusal` is set to the reason when the request was refused before its handler ran; `code` to
  // the answer's code, for the metrics and the log (the answer is not read again for it).
  HttpResponse HandleCommand(CmdEnum cmd, const HttpRequest& request, int& userId, const char*& refusal, int& code);
  HttpResponse Health();
  HttpResponse Handle(const HttpRequest& request);
  void RunDraws();
  void StartDrawTicker();
  void StopDrawTicker();
};

// Also runs on the ticker thread, where an exception that escaped would end the process. A storage
// failure is therefore logged here, and the next tick calls Advance again.
void GameServer::Impl::RunDraws() {
  try {
    draws->Advance(Now());
  } catch (const StoreError& e) {
    log.Error("storage failure", {{"command", "draw_schedule"}, {"error", e.what()}});
  }
}

void GameServer::Impl::StartDrawTicker() {
  drawTicker = std::thread([this] {
    std::unique_lock lock(drawMutex);
    while (!drawStopping) {
      // Sleeps for up to a second. The predicate keeps a spurious wakeup from cutting the wait
      // short, while a stop request ends it at once.
      drawWake.wait_for(lock, std::chrono::seconds(1), [this] { return drawStopping; });
      if (drawStopping) break;
      // Released during the storage work, so StopDrawTicker can set its flag meanwhile. The lock
      // is taken again before the loop reads drawStopping.
      lock.unlock();
      RunDraws();
      lock.lock();
    }
  });
}

void GameServer::Impl::StopDrawTicker() {
  {
    // Setting the flag under the mutex keeps the notification from falling between the ticker's
    // test of the flag and its sleep, where it would be missed.
    std::lock_guard lock(drawMutex);
    drawStopping = true;
  }
  drawWake.notify_all();
  // Waits for a pass that is still running. The thread is not joinable if it never started or was
  // already joined, so repeated calls pass through.
  if (drawTicker.joinable()) drawTicker.join();
}

HttpResponse GameServer::Impl::HandleCommand(CmdEnum cmd, const HttpRequest& request, int& userId,
                                             const char*& refusal, int& code) {
  // Hides the free function of the same name, so that each return below also stores its code in
  // `code`. A return that bypassed it would leave the caller's -1 in the metrics.
  const auto Envelope = [&code](ErrorCode c, const std::string& error, wire::Json data = wire::Json::object(),
                                int status = 200) {
    code = static_cast<int>(c);
    return ::pellumo::server::Envelope(c, error, std::move(data), status);
  };
  if (request.method != "POST") {
    refusal = "bad_method";
    return Envelope(ErrorCode::NOT_AVAILABLE, "Commands are sent with POST.", wire::Json::object(), 405);
  }
  if (request.body_too_large) {
    refusal = "too_large";
    return Envelope(ErrorCode::BODY_TOO_LARGE, "The request is too large.", wire::Json::object(), 413);
  }
  const CommandTable::Entry* entry = table.Find(cmd);
  // `refusal` stays null here, so the caller logs this as an ordinary request with user 0.
  if (!entry) return Envelope(ErrorCode::NOT_AVAILABLE, "This feature is not available.");

  try {
    RequestGate::Outcome gated = gate->Check(entry->auth, request, Now(), NowMs());
    // Copied before the outcome is tested, so a refused request also reaches the request series
    // with the id the gate's context holds.
    userId = gated.context.user_id;
    if (!gated.passed) {
      refusal = gated.reason;
      return Envelope(gated.failure.code, gated.failure.message);
    }
    // Coins the command moves are counted under its name in the day's figures.
    LedgerScope ledger(std::string(wire::MemberName(cmd)), DayNumber(gated.context.now, config.day_offset_minutes));
    auto result = entry->handler(gated.context, gated.body);
    // A handler reports an expected failure, such as a rule not met, through its result.
    // Exceptions are left for malformed fields and storage trouble.
    if (!result.ok()) return Envelope(result.failure().code, result.failure().message);
    return Envelope(ErrorCode::OK, "", std::move(result.value()));
  } catch (const wire::WireError& e) {
    // The body can fail to decode inside the handler; the path names the offending field to the
    // client.
    return Envelope(ErrorCode::INVALID_FIELD, std::string("Invalid field: ") + e.path() + ".");
  } catch (const StoreError& e) {
    // The storage message goes to the log only; the player gets a general text.
    log.Error("storage failure", {{"command", std::string(wire::MemberName(cmd))}, {"error", e.what()}});
    return Envelope(ErrorCode::INTERNAL, "Something went wrong. Please try again.");
  }
}

// 200 "ok", or 503 when the data directory cannot take a write or the database's last write failed.
HttpResponse GameServer::Impl::Health() {
  // The directory probe comes first, and its finding is the one reported. The store is asked only
  // when the probe found nothing.
  std::string problem = probe->Check();
  if (problem.empty() && store->WritesFailing()) problem = "the database failed its last write";
  if (problem.empty()) return HttpResponse{200, "text/plain", "ok\n"};
  return HttpResponse{503, "text/plain", "storage not writable: " + problem + "\n"};
}

// Routes by path: health, metrics, offer wall postback and operator console are tried in turn, and
// what remains must name a command. Only commands are timed and recorded below; the earlier
// branches return before that.
HttpResponse GameServer::Impl::Handle(const HttpRequest& request) {
  const auto started = std::chrono::steady_clock::now();
  // Start binds the port before the services and the command table exist, so requests can arrive
  // early. They get 503, the health check included. A thread that reads true here also sees the
  // members Start filled before setting it.
  if (!ready) return HttpResponse{503, "text/plain", "starting\n"};
  if (request.path == "/healthz") return Health();
  if (request.path == "/metrics")
    return HttpResponse{200, "text/plain; version=0.0.4", metrics.Render() + (battle ? battle->RenderMetrics() : "")};
  if (request.path == "/offerwall/postback") {
    if (request.method != "GET") return HttpResponse{405, "text/plain", "use GET\n"};
    try {
      return HandleOfferWallPostback(*services, keys.offerwall_secret, request, Now());
    } catch (const StoreError& e) {
      log.Error("storage failure", {{"command", "offerwall_postback"}, {"error", e.what()}});
      // Plain text with a real HTTP error status, unlike commands, which report a storage failure
      // inside an envelope with status 200.
      return HttpResponse{500, "text/plain", "internal error\n"};
    }
  }
  if (OperatorConsole::Owns(request.path)) {
    try {
      // The flag tells ClientAddress whether the rules take the address from the x-forwarded-for
      // header.
      return console->Handle(request, ClientAddress(request, config.server.client_address == "x-forwarded-for"), Now());
    } catch (const StoreError& e) {
      log.Error("storage failure", {{"command", "operator"}, {"error", e.what()}});
      return HttpResponse{500, "text/plain", "internal error\n"};
    }
  }
  const auto cmd = wire::CmdEnumFromPath(request.path);
  if (!cmd) {
    refusals.Note("not_found");
    return HttpResponse{404, "text/plain", "not found\n"};
  }

  // Filled in by HandleCommand. User 0 stands for a request that ended before the gate was asked.
  int userId = 0;
  const char* refusal = nullptr;
  int code = -1;
  HttpResponse response = HandleCommand(*cmd, request, userId, refusal, code);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::string command(wire::MemberName(*cmd));
  // Recorded before the refusal test, so refused commands count in both the metrics and the
  // series; they are only kept out of the request log.
  metrics.Record(command, code, seconds);
  series.Record(command, code, userId, Now());
  // Refusals are counted and logged in aggregate: a flood of them must not flood the log.
  if (refusal) {
    refusals.Note(refusal);
    return response;
  }
  // Only INTERNAL counts as an error. Other failure codes are answers the rules provide for and
  // are logged as information.
  const LogLevel level = code == static_cast<int>(ErrorCode::INTERNAL) ? LogLevel::ERROR : LogLevel::INFO;
  if (log.Enabled(level)) {
    char ms[32];
    // Seconds to milliseconds with three decimals: 0.0125 becomes "12.500".
    std::snprintf(ms, sizeof ms, "%.3f", seconds * 1000);
    log.Log(level, "request",
            {{"command", command}, {"code", std::to_string(code)}, {"user", std::to_string(userId)},
             {"status", std::to_string(response.status)}, {"ms", ms}, {"remote", request.remote_address},
             {"cid", std::string(request.Header("cid")).substr(0, 32)}});
  }
  return response;
}

GameServer::GameServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Stop must run before the members go: destroying a std::thread that is still joinable would
// terminate the process.
GameServer::~GameServer() { Stop(); }

// Builds a server that is not listening yet; Start does that. On failure it returns nullptr with
// `error` set. The steps depend on each other: the directory comes before the keys and the
// database that may be placed in it, and the config before both. An unusable level table or
// problems in the question bank are only logged.
std::unique_ptr<GameServer> GameServer::Create(ServerOptions options, std::string& error) {
  auto impl = std::make_unique<Impl>(std::move(options));
  Impl& s = *impl;
  if (s.options.data_dir.empty()) {
    error = "a data directory is required";
    return nullptr;
  }
  // The data directory holds the database and the keys: created owner-only. An existing one is
  // left as it is (it may be a folder the operator shares on purpose), with a warning.
  std::error_code ec;
  namespace fs = std::filesystem;
  if (!fs::exists(s.options.data_dir, ec)) {
    fs::create_directories(s.options.data_dir, ec);
    // `replace` sets exactly the owner's read, write and search rights, whatever the process umask
    // left.
    if (!ec) fs::permissions(s.options.data_dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) {
      error = "cannot create " + s.options.data_dir + ": " + ec.message();
      return nullptr;
    }
  } else if ((fs::status(s.options.data_dir, ec).permissions() & (fs::perms::group_all | fs::perms::others_all)) !=
             fs::perms::none) {
    // One group or other bit is enough: mode 0750 brings the warning, 0700 does not.
    s.log.Warn("data directory readable by others", {{"data", s.options.data_dir}});
  }
  if (s.options.config) {
    s.config = *s.options.config;
    // A config passed in memory is checked here, and an empty message means it is valid.
    // EmbeddedServer's changed rules take this way too.
    error = ValidateGameConfig(s.config);
    if (!error.empty()) return nullptr;
  } else {
    auto loaded = LoadGameConfig(s.options.config_path);
    if (!loaded.ok) {
      error = loaded.error;
      return nullptr;
    }
    s.config = std::move(loaded.config);
  }
  // The option overrides the rules file, so it has to be applied before anything reads battle.url.
  if (!s.options.battle_url.empty()) s.config.battle.url = s.options.battle_url;
  if (!s.config.battle.url.empty())
    s.log.Info("battles are played elsewhere", {{"battle_url", s.config.battle.url}});
  if (!ResolveKeys(s.options, s.config, s.keys, error)) return nullptr;
  s.cipher = std::make_unique<wire::BodyCipher>(s.keys.body_key);
  s.tk = std::make_unique<wire::TkSigner>(s.keys.tk_key);

  const std::string questions = s.options.questions_path.empty() ? DefaultQuestionsPath() : s.options.questions_path;
  QuestionBank::LoadReport report;
  s.bank = QuestionBank::Load(questions, &report);
  s.log.Info("question bank", {{"path", questions}, {"loaded", std::to_string(report.loaded)},
                               {"skipped", std::to_string(report.skipped)}});
  for (const auto& problem : report.problems) s.log.Warn("question bank problem", {{"problem", problem}});

  const std::string levels = s.options.levels_path.empty() ? DefaultLevelsPath() : s.options.levels_path;
  std::string levelsError;
  s.levels = TeaserLevels::Load(levels, &levelsError);
  if (!levelsError.empty()) s.log.Warn("teaser level table unusable, teaser rewards are off", {{"problem", levelsError}});
  s.log.Info("teaser level table", {{"path", levels}, {"levels", std::to_string(s.levels.size())}});

  try {
    // The option wins over the rules. When both are empty, the server uses an SQLite file in the
    // data directory.
    const std::string database = s.options.database.empty() ? s.config.server.database : s.options.database;
    if (!database.empty()) {
      PgStore::Options storeOptions;
      storeOptions.url = database;
      storeOptions.connections =
          s.config.server.database_connections > 0 ? s.config.server.database_connections : s.config.server.threads + 2;
      s.store = std::make_unique<PgStore>(storeOptions);
      s.log.Info("database", {{"postgresql", PgStore::Redacted(database)},
                              {"connections", std::to_string(storeOptions.connections)}});
    } else {
      SqliteStore::Options storeOptions;
      storeOptions.path = (std::filesystem::path(s.options.data_dir) / "pellumo.db").string();
      storeOptions.connections = s.config.server.threads + 2;
      storeOptions.synchronous_full = s.config.server.sqlite_synchronous == "FULL";
      storeOptions.shared = s.config.server.shared_database;
      s.store = std::make_unique<SqliteStore>(storeOptions);
    }
  } catch (const StoreError& e) {
    // A database that cannot be opened ends Create here, before the gate is given the store.
    error = e.what();
    return nullptr;
  }
  // Takes the cipher, signer and store by dereferencing their pointers, so all three must have
  // been made above.
  s.gate = std::make_unique<RequestGate>(s.config, *s.cipher, *s.tk, *s.store);
  s.probe = std::make_unique<StorageProbe>(s.options.data_dir);
  return std::unique_ptr<GameServer>(new GameServer(std::move(impl)));
}

// Goes from the inside out: battles, HTTP server, services, command table, draws, and `ready`
// last. The battle server comes before the HTTP server because its socket handler is part of the
// HTTP options; the services come after it because they need the bound port.
bool GameServer::Start(std::string& error) {
  Impl& s = *impl_;
  const ServerSettings& settings = s.config.server;
  HttpServer::Options httpOptions;
  httpOptions.address = s.options.address;
  httpOptions.port = s.options.port;
  httpOptions.threads = settings.threads;
  httpOptions.max_body_bytes = static_cast<std::size_t>(settings.max_body_bytes);
  httpOptions.header_timeout_seconds = settings.header_timeout_seconds;
  httpOptions.idle_timeout_seconds = settings.idle_timeout_seconds;
  httpOptions.max_connections = settings.max_connections;
  // Behind a proxy every connection comes from the proxy: the per-address cap would cap it.
  httpOptions.max_connections_per_address = settings.client_address == "peer" ? settings.max_connections_per_address : 0;
  httpOptions.tls_cert_file = s.options.tls_cert_file;
  httpOptions.tls_key_file = s.options.tls_key_file;
  // May be called while the HTTP server runs; it adds connection-level refusals to the same
  // aggregate as refused commands.
  httpOptions.on_refused = [this](std::string_view reason) { impl_->refusals.Note(reason); };
  s.battle = std::make_unique<BattleServer>(s.config, *s.store, s.bank, s.log, [this] { return impl_->Now(); });
  try {
    s.battle->Start();
  } catch (const StoreError& e) {
    error = e.what();
    return false;
  }
  // A process whose battles are played elsewhere answers /socket.io/ like any unknown path.
  httpOptions.socketio = s.battle->RunsRooms() ? &s.battle->io() : nullptr;
  s.http = std::make_unique<HttpServer>(httpOptions, [this](const HttpRequest& request) { return impl_->Handle(request); });
  // The command table needs the public URL (for socket_url), known once the port is bound.
  if (!s.http->Start(error)) return false;
  // base_url() asks the HTTP server for its port, so it yields the real one even when port 0 was
  // requested. A configured public_url takes precedence.
  s.publicUrl = s.config.server.public_url.empty() ? base_url() : s.config.server.public_url;
  s.services = std::make_unique<Services>(Services{s.config, *s.store, s.bank, *s.tk, s.publicUrl, s.log, s.levels});
  s.console = std::make_unique<OperatorConsole>(*s.services, s.series, s.http->tls());
  // The console is built from the services and the services point back to it, so this link can
  // only be set once both exist.
  s.services->console = s.console.get();
  // The table is filled on this thread while `ready` is still false, so no request looks a command
  // up in a half-filled table.
  RegisterConfigCommands(s.table, *s.services);
  RegisterAccountCommands(s.table, *s.services);
  RegisterRewardCommands(s.table, *s.services);
  RegisterQuizCommands(s.table, *s.services);
  RegisterSlotCommands(s.table, *s.services);
  RegisterSignCommands(s.table, *s.services);
  RegisterShopCommands(s.table, *s.services);
  RegisterRankCommands(s.table, *s.services);
  RegisterBattleCommands(s.table, *s.services);
  RegisterCashOutCommands(s.table, *s.services);
  RegisterTeaserCommands(s.table, *s.services);
  RegisterDrawCommands(s.table, *s.services);
  // Every ticket has its current period before the first request is served.
  s.draws = std::make_unique<DrawSchedule>(*s.services);
  // The first pass runs on this thread, before the ticker exists; a storage failure in it is
  // logged and does not stop the start.
  s.RunDraws();
  s.StartDrawTicker();
  // From here on Handle lets requests through, so whatever a handler uses must be set up above
  // this line.
  s.ready = true;
  s.log.Info("listening", {{"url", base_url()}, {"data", s.options.data_dir}});
  return true;
}

// Can be called more than once and after a Start that failed halfway, hence the null tests. The
// draw ticker ends first because it works on the services and the store. Refusals are flushed
// last, so those noted during the shutdown are still written out.
void GameServer::Stop() {
  impl_->StopDrawTicker();
  // Battles first: their connections came through the HTTP server.
  if (impl_->battle) impl_->battle->Stop();
  if (impl_->http) impl_->http->Stop();
  impl_->refusals.Flush();
}

// 0 until Start has created the HTTP server.
unsigned short GameServer::port() const { return impl_->http ? impl_->http->port() : 0; }

std::string GameServer::base_url() const {
  const bool tls = impl_->http && impl_->http->tls();
  return std::string(tls ? "https://" : "http://") + impl_->options.address + ":" + std::to_string(port());
}

// Answers a request on the caller's thread without a socket, through the same routing as the
// network, so it also gets 503 until Start is done.
HttpResponse GameServer::Handle(const HttpRequest& request) { return impl_->Handle(request); }

// Runs one pass at once instead of waiting for the ticker, which suits a clock that has just been
// moved. Does nothing before Start has created the schedule.
void GameServer::RunDrawSchedule() {
  if (impl_->draws) impl_->RunDraws();
}

// Needs a Start that succeeded: the services, like the console below, are created there and
// dereferenced without a test.
DrawReader GameServer::draws() const { return DrawReader(*impl_->services); }

OperatorConsole& GameServer::console() { return *impl_->console; }
const wire::KeySet& GameServer::keys() const { return impl_->keys; }
const GameConfig& GameServer::config() const { return impl_->config; }
Metrics& GameServer::metrics() { return impl_->metrics; }
Logger& GameServer::log() { return impl_->log; }
void GameServer::FlushRefusals() { impl_->refusals.Flush(); }
// This and the two connection figures read 0 while the object behind them does not exist; the gate
// comes from Create, the HTTP server from Start.
std::size_t GameServer::rate_limit_buckets() const { return impl_->gate ? impl_->gate->buckets() : 0; }
int GameServer::connections() const { return impl_->http ? impl_->http->connections() : 0; }
int GameServer::connection_cap() const { return impl_->http ? impl_->http->connection_cap() : 0; }

}  // namespace pellumo::server
