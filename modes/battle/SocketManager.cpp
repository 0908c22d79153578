/*
 * Runs one battle's Socket.IO session, from connecting to the result. Connect builds a client,
 * subscribes the handlers and has Main poll it, so events arrive inside PollSocket. The EmitTo
 * methods fill the shared dir and pass it to Emit, while battle events are decoded and handed to
 * BattleController. The flags isFirst, connected_, lost_ and isClose decide whether an "open" or
 * "error" means a first match request, a wait for reconnection or a failure. Both the battle
 * result and a failure end in Close, and Connect must run again before another battle.
 */
#include "modes/battle/SocketManager.h"

#include <optional>

#include "core/boot/Debug.h"
#include "core/boot/GamesManager.h"
#include "core/boot/Main.h"
#include "core/boot/SingletonInstance.h"
#include "core/panels/AlertData.h"
#include "core/panels/ModuleManager.h"
#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "engine/net/SocketIoClient.h"
#include "modes/battle/BattleController.h"
#include "modes/battle/SocketEvents.h"
#include "protocol/HttpManager.h"
#include "protocol/wire/BattleRecords.h"

namespace pellumo {

namespace {

using Json = engine::net::Json;

// How many sessions hold a connection now (a process has one SocketManager, but AnyLive must not
// make it).
int liveSessions = 0;

// Turns a payload into its record. A payload that is no object, or that raises WireError, is
// logged under the event's name and gives nullopt, so the calling handler drops the event and the
// battle state stays as it was.
template <typename Record>
std::optional<Record> Decode(const Json& payload, const char* event) {
  if (!payload.is_object()) {
    Debug::LogError(std::string("[SocketIO] ") + event + " payload is not an object");
    return std::nullopt;
  }
  try {
    return wire::FromJson<Record>(wire::Json(payload));
  } catch (const wire::WireError& e) {
    Debug::LogError(std::string("[SocketIO] ") + event + " payload unreadable: " + e.what());
    return std::nullopt;
  }
}

std::string Text(ClientSocketEvent e) { return CommonUtil::ToDescription(e); }
std::string Text(ServerSocketEvent e) { return CommonUtil::ToDescription(e); }

}  // namespace

SocketManager::Options& SocketManager::options() { return SingletonInstance<Options>::Instance(); }

SocketManager& SocketManager::Instance() { return SingletonInstance<SocketManager>::Instance(); }

bool SocketManager::AnyLive() { return liveSessions > 0; }

SocketManager::SocketManager() {
  // The dispatchers this session dispatches on outlive it (single instances go newest first).
  HttpManager::Instance();
  GamesManager::Instance();
}

SocketManager::~SocketManager() {
  StopPolling();
  // After Close there is no socket left, so the count is not lowered a second time.
  if (socket_) {
    socket_->Close();
    socket_.reset();
    --liveSessions;
  }
}

void SocketManager::Connect() {
  // Close must come before the resets below: it sets isClose, which would make the new session
  // ignore its own errors and skip its later Close.
  if (socket_) Close();
  isFirst = true;
  isClose = false;
  connected_ = false;
  lost_ = false;
  engine::net::SocketIoClientOptions o;
  // The config pointer can be null, in which case the base URL is used just as for an empty
  // socket_url.
  const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
  o.url = config && !config->socket_url.empty() ? config->socket_url : HttpManager::BaseUrl(false);
  o.reconnection = true;
  o.reconnectionDelay = options().reconnectionDelay;
  o.connectTimeout = options().connectTimeout;
  socket_ = std::make_unique<engine::net::SocketIoClient>(o);
  ++liveSessions;
  // Handlers go on before the connection starts, so that the first "open" finds OnOpen in place.
  Subscribe();
  socket_->Connect();
  StartPolling();
}

void SocketManager::Subscribe() {
  auto on = [this](const std::string& event, void (SocketManager::*handler)(const Json&)) {
    socket_->On(event, [this, handler](const Json& payload) { (this->*handler)(payload); });
  };
  on("open", &SocketManager::OnOpen);
  on("error", &SocketManager::OnError);
  on("close", &SocketManager::OnClose);
  on(Text(ServerSocketEvent::TEST), &SocketManager::OnTest);
  on(Text(ServerSocketEvent::MATCH_OVER), &SocketManager::OnMatchOver);
  on(Text(ServerSocketEvent::SEND_QUESTION), &SocketManager::OnSendQuestion);
  on(Text(ServerSocketEvent::GET_RESULT), &SocketManager::OnAnswerResult);
  on(Text(ServerSocketEvent::SHOW_BALANCE), &SocketManager::OnBattleResult);
  on(Text(ServerSocketEvent::ERROR), &SocketManager::OnBusinessError);
}

void SocketManager::Close() {
  if (isClose) return;
  // Set before the socket is closed, so that OnClose and OnError treat whatever the closing raises
  // as our own doing and do not call Fail.
  isClose = true;
  connected_ = false;
  lost_ = false;
  StopPolling();
  if (socket_) {
    socket_->Close();
    socket_.reset();
    --liveSessions;
  }
}

void SocketManager::StartPolling() {
  // Polled from Main's update list, so that what a handler leaves to Main's next-frame queue (the
  // network alert) runs in the next frame, not later in this one.
  Main* main = Main::Instance();
  // The polling_ flag keeps PollSocket on the update list at most once. Without Main it stays
  // false, and StopPolling then has nothing to cancel.
  if (!main || polling_) return;
  main->RunInUpdate(Action::Of(this, &SocketManager::PollSocket));
  polling_ = true;
}

void SocketManager::StopPolling() {
  if (!polling_) return;
  polling_ = false;
  // Main may have gone before this session (the end of a run), and its lists with it.
  if (Main* main = Main::Instance()) main->CancelRunInUpdate(Action::Of(this, &SocketManager::PollSocket));
}

void SocketManager::PollSocket() {
  if (socket_) socket_->Poll();
}

// ---- Emits ----

void SocketManager::Emit(const char* event) {
  // What goes out is whatever dir holds, so each EmitTo method rebuilds it from an empty object
  // first; a key left from an earlier event would otherwise be sent along.
  if (!socket_) {
    Debug::Log(std::string("[SocketIO] dropped (no connection): ") + event + " " + dir.dump());
    return;
  }
  socket_->Emit(event, dir);
}

void SocketManager::EmitToMatch(const std::string& sid) {
  dir = Json::object();
  dir["session_id"] = sid;
  dir["version_code"] = HttpManager::VERSION_CODE;
  // The temporary string lives until Emit returns, which keeps the pointer valid for the call.
  Emit(Text(ClientSocketEvent::MATCH).c_str());
}

void SocketManager::EmitToReady(const std::string& sid, const std::string& rid, int topicIndex) {
  dir = Json::object();
  dir["session_id"] = sid;
  dir["room_id"] = rid;
  dir["current_topic_index"] = topicIndex;
  Emit(Text(ClientSocketEvent::READY).c_str());
}

void SocketManager::EmitToSendAnswer(const std::string& sid, const std::string& rid, int qid, int type, int value) {
  dir = Json::object();
  dir["session_id"] = sid;
  dir["room_id"] = rid;
  dir["question_id"] = qid;
  dir["choice_type"] = type;
  // The choice goes out as text, unlike the other numbers: 3 is sent as "3" and -1 as "-1".
  dir["choice_value"] = std::to_string(value);
  Emit(Text(ClientSocketEvent::SEND_ANSWER).c_str());
}

void SocketManager::EmitToAbandonBattle(const std::string& sid, const std::string& rid) {
  dir = Json::object();
  dir["session_id"] = sid;
  dir["room_id"] = rid;
  Emit(Text(ClientSocketEvent::ABANDON_BATTLE).c_str());
}

// ---- Connection events ----

void SocketManager::OnOpen(const Json& payload) {
  const std::string sid = payload.is_object() ? payload.value("sid", std::string()) : std::string();
  // An "open" without a session id changes no flag, so the match request still waits for one that
  // has it.
  if (sid.empty()) return;
  connected_ = true;
  if (isFirst) {
    isFirst = false;
    EmitToMatch(BattleController::Instance().GetMySid());
    return;
  }
  const bool recovered = payload.value("recovered", false);
  // Read before it is cleared: only an "open" that ends a loss may claim the seat again. Clearing
  // it also gives a later loss its own reconnection.
  const bool wasLost = lost_;
  lost_ = false;
  if (wasLost && !recovered) {
    // A new session on the server's side: nothing of this seat reaches it until the seat is
    // claimed again with its session id (the server then sends what the seat needs).
    Debug::Log("[SocketIO] reconnected without recovery, claiming the seat again");
    EmitToMatch(BattleController::Instance().GetMySid());
  }
}

void SocketManager::OnError(const Json& payload) {
  if (isClose) return;
  Debug::Log("[SocketIO] Error received: error " + payload.dump());
  // Tells a loss from a failed attempt. The first error on an open connection sets lost_ and
  // waits; the next one, with no "open" between, finds connected_ false and fails. An error before
  // the first "open" fails at once.
  const bool wasConnected = connected_;
  connected_ = false;
  if (wasConnected && !lost_) {
    // A connection that was open: the client tries again after its delay.
    lost_ = true;
    return;
  }
  Fail();
}

void SocketManager::OnClose(const Json& payload) {
  Debug::Log("[SocketIO] Close received: close " + payload.dump());
  // Our own Close has run already; any other "close" is the server ending the session (a seat
  // it refused), after which no event can come: the battle cannot go on.
  if (!isClose) Fail();
}

void SocketManager::Fail() {
  // The session is closed before the alert is queued, so further connection events cannot queue a
  // second one.
  Close();
  Main* main = Main::Instance();
  if (main) {
    main->RunInNextFrame(Action::Of(this, &SocketManager::ShowNetworkAlert));
  } else {
    ShowNetworkAlert();
  }
}

void SocketManager::ShowNetworkAlert() {
  AlertData alert;
  alert.msg = Constant::NETWORK_ERROR_TIP;
  // Confirming and closing the alert do the same, so either way of dismissing it dispatches
  // NETWORK_ERROR.
  auto back = [] { GamesManager::Instance().DispatchEvent(EventType::NETWORK_ERROR); };
  alert.onOK = back;
  alert.onClose = back;
  ModuleManager::Instance().Show(ModuleType::AlertPanel, alert);
}

// ---- Server events ----

void SocketManager::OnMatchOver(const Json& payload) {
  if (auto record = Decode<wire::MatchOver>(payload, "matchOver")) BattleController::Instance().SetRoomInfo(*record);
}

void SocketManager::OnSendQuestion(const Json& payload) {
  if (auto record = Decode<wire::TopicInfo>(payload, "sendQuestion"))
    BattleController::Instance().SetCurrentTopic(*record);
}

void SocketManager::OnAnswerResult(const Json& payload) {
  if (auto record = Decode<wire::GetResult>(payload, "answerResult")) BattleController::Instance().ShowResult(*record);
}

// Applies the result to the player's data, tells the listeners, passes it to BattleController and
// ends the session.
void SocketManager::OnBattleResult(const Json& payload) {
  auto record = Decode<wire::BalanceInfo>(payload, "battleResult");
  if (!record) return;
  HttpManager& http = HttpManager::Instance();
  if (wire::ConfigData* config = http.ConfigData()) {
    // The prop value replaces the old one, but coins are added: 120 coins and an add_coin of 30
    // make 150. The data changes before the events go out, so listeners read the new totals, and
    // UPDATE_COIN carries just the 30.
    config->prop = record->prop;
    config->coin += record->add_coin;
  }
  http.DispatchEvent(EventType::UPDATE_LANTERN);
  http.DispatchEvent(EventType::UPDATE_COIN, record->add_coin);
  BattleController::Instance().Balance(*record);
  Close();
}

void SocketManager::OnBusinessError(const Json& payload) {
  const Json code = payload.is_object() ? payload.value("code", Json()) : Json();
  const Json err = payload.is_object() ? payload.value("err", Json()) : Json();
  // Strings are printed bare and other values as JSON, so a missing field shows as null. The error
  // is only logged; the connection stays open.
  Debug::Log("OnSocketError   >>>>>>code: " + (code.is_string() ? code.get<std::string>() : code.dump()) +
             " >>>>>>>error: " + (err.is_string() ? err.get<std::string>() : err.dump()));
}

void SocketManager::OnTest(const Json& payload) {
  const Json scores = payload.is_object() ? payload.value("scores", Json()) : Json();
  Debug::Log(scores.dump());
}

}  // namespace pellumo
