#include "protocol/HttpManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/panels/AlertData.h"
#include "core/state/AppSettings.h"
#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "core/boot/Debug.h"
#include "core/boot/GamesManager.h"
#include "core/bus/HttpEvents.h"
#include "core/boot/Main.h"
#include "core/panels/ModuleManager.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/state/PlayerStateManager.h"
#include "core/boot/SingletonInstance.h"
#include "engine/runtime/Engine.h"
#include "engine/routine/AwaitHttp.h"
#include "engine/services/HttpService.h"
#include "protocol/AnswerReader.h"
#include "protocol/wire/ErrorCode.h"

namespace pellumo {

namespace {

// The base URL of the server started inside the client (SetEmbeddedServerUrl).
struct EmbeddedServer {
  std::string url;
};
std::string& EmbeddedServerUrl() { return SingletonInstance<EmbeddedServer>::Instance().url; }

// The answer text as it may be logged: a registration answer carries the player's token, which
// is replaced by a marker (the rest of the text is kept for diagnosis).
std::string LoggableAnswer(const std::string& text) {
  if (text.find("\"token\"") == std::string::npos) return text;
  wire::Json j = wire::Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return "(an answer holding a token, not shown)";
  auto data = j.find("data");
  if (data != j.end() && data->is_object() && data->contains("token")) (*data)["token"] = "(hidden)";
  return j.dump(-1, ' ', false, wire::Json::error_handler_t::replace);
}

// The request record as it may be logged: a registration carries the device id and a
// withdrawal the payout account, which identify the player and are replaced by a marker.
std::string LoggableRecord(const std::string& json) {
  constexpr const char* kPrivate[] = {"device_id", "paypal_account"};
  bool holds = false;
  for (const char* key : kPrivate) holds = holds || json.find("\"" + std::string(key) + "\"") != std::string::npos;
  if (!holds) return json;
  wire::Json j = wire::Json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return "(a record holding personal data, not shown)";
  for (const char* key : kPrivate) {
    auto value = j.find(key);
    if (value != j.end() && value->is_string() && !value->get_ref<const std::string&>().empty()) *value = "(hidden)";
  }
  return j.dump(-1, ' ', false, wire::Json::error_handler_t::replace);
}

}  // namespace

HttpManager& HttpManager::Instance() { return SingletonInstance<HttpManager>::Instance(); }

HttpManager::HttpManager() { SetHttpEvents(this); }

HttpManager::~HttpManager() {
  // Answers that arrive after the manager is gone (tests reset singletons) must not reach it:
  // stopping a send cancels its transfer.
  for (const engine::RoutineHandle& send : sends_) send.Stop();
  if (Main* main = Main::Instance(); main && dayWatchOn_)
    main->CancelRunInUpdate(Action::Of(this, &HttpManager::WatchServerDay));
  SetHttpEvents(nullptr);
}

HttpManager::Settings& HttpManager::settings() { return SingletonInstance<Settings>::Instance(); }

HttpManager::Settings HttpManager::SettingsFrom(const AppSettings& app) {
  Settings s;
  s.releaseHost = app.releaseHost;
  s.testHost = app.testHost;
  s.releaseCommonHost = app.releaseCommonHost;
  s.testCommonHost = app.testCommonHost;
  s.packageName = app.packageName;
  s.storePageUrl = app.storePageUrl;
  return s;
}

HttpManager::Hooks& HttpManager::hooks() { return SingletonInstance<Hooks>::Instance(); }

void HttpManager::SetEmbeddedServerUrl(std::string url) { EmbeddedServerUrl() = std::move(url); }

std::string HttpManager::BaseUrl(bool isCommonConfig) {
  const Settings& s = settings();
  const std::string& chosen = isCommonConfig ? (Main::IsDebug() ? s.testCommonHost : s.releaseCommonHost)
                                             : (Main::IsDebug() ? s.testHost : s.releaseHost);
  return chosen.empty() ? EmbeddedServerUrl() : chosen;
}

std::string HttpManager::StorePageUrl() {
  const Settings& s = settings();
  if (!s.storePageUrl.empty()) return s.storePageUrl;
  return "https://play.google.com/store/apps/details?id=" + s.packageName;
}

void HttpManager::Post(CmdEnum type, SendData data, ResultHandler onResult, bool isShowLoading) {
  if (!engine::Engine::TryGet()) {
    Debug::LogError("http request>>>>>>no engine to send " + std::string(wire::MemberName(type)));
    return;
  }
  std::erase_if(sends_, [](const engine::RoutineHandle& h) { return !h.IsRunning(); });
  engine::Routine send = Send(type, std::move(data), std::move(onResult), isShowLoading, wire::IsCommonConfig(type));
  Main* main = Main::Instance();
  sends_.push_back(main ? engine::StartRoutine(main, std::move(send)) : engine::StartRoutine(std::move(send)));
}

int HttpManager::InFlight() const {
  return static_cast<int>(std::count_if(sends_.begin(), sends_.end(), [](const auto& h) { return h.IsRunning(); }));
}

void HttpManager::ReturnFromCache(CmdEnum cmd) {
  serverReturn.cmdEnum = cmd;
  DispatchEvent(EventType::SERVER_RETURN, serverReturn);
}

namespace {
// Cancels the transfer when the routine's frame goes, also when the routine is stopped before
// the answer came (a finished transfer ignores the cancel).
struct CancelOnExit {
  engine::HttpTransfer transfer;
  ~CancelOnExit() { transfer.Cancel(); }
};
}  // namespace

engine::Routine HttpManager::Send(CmdEnum type, SendData data, ResultHandler onResult, bool isShowLoading,
                                  bool isCommonConfig) {
  // First frame (the part that runs when the routine is started).
  if (isShowLoading) ModuleManager::Instance().Show(ModuleType::LoadingPanel);

  PlayerStateManager& player = PlayerStateManager::Instance();
  const std::string json = data.Stamp(player.UserId(), CommonUtil::GetTimeStamp());
  const std::string url = BaseUrl(isCommonConfig) + std::string(wire::DisplayText(type));
  // The request record holds no token (that travels in a header, and headers are never logged);
  // a device id or payout account in it is hidden.
  Debug::Log("http request>>>>>>：" + url + "?data=" + LoggableRecord(json));

  std::string body = NativeCallUtil::Instance().Encryption(json);
  std::vector<std::pair<std::string, std::string>> headers{
      {"Authorization", player.Token()},
      {"tk", NativeCallUtil::Instance().GetTKString()},
      {"cid", settings().cidName},
      {"platform", "1"},
  };
  // No time limit of the game's own: the transfer ends when the HTTP client says so.
  CancelOnExit pending{engine::Engine::Get().System<engine::HttpService>().client().Post(url, std::move(body),
                                                                                          std::move(headers))};
  const engine::HttpResponse response = co_await pending.transfer;

  // Completion.
  Complete(type, onResult, response);
}

// Completion of a send: the steps after the transfer ended.
void HttpManager::Complete(CmdEnum type, const ResultHandler& onResult, const engine::HttpResponse& response) {
  ModuleManager::Instance().Hide(ModuleType::LoadingPanel);  // also when it was not shown

  if (response.networkError) {
    Debug::LogError("http error>>>>>>" + response.error);
    ShowNetworkAlert();
    DispatchEvent(EventType::SERVER_RETURN, ServerReturn{type, false});
    SendFailed(type).Invoke();
    return;
  }

  Debug::Log("http status>>>>>>" + std::to_string(response.status));
  if (response.status != 200) {  // nothing shown (but to the waiting startup screen), nothing dispatched
    if (RetriesChain(type)) ShowNetworkAlert();
    SendFailed(type).Invoke();
    return;
  }

  const std::string& text = response.body;
  Debug::Log("http return>>>>>>：" + LoggableAnswer(text));
  std::optional<wire::Data> envelope = ReadAnswer<wire::Data>(text, type);
  if (!envelope) {  // unreadable: treated like an answer that is not 200
    if (RetriesChain(type)) ShowNetworkAlert();
    SendFailed(type).Invoke();
    return;
  }

  if (envelope->code != 0) {
    Debug::Log("http error code>>>>>>：" + std::to_string(envelope->code));
    ShowErrorAlert(envelope->code, envelope->error, RetriesChain(type));
    SendFailed(type).Invoke();
    return;  // a waiting panel stays hidden
  }
  if (!onResult) return;
  // A handler that could not read its record (logged) has no success to report.
  if (!onResult(text)) {
    if (RetriesChain(type)) ShowNetworkAlert();
    SendFailed(type).Invoke();
    return;
  }
  DispatchEvent(EventType::SERVER_RETURN, ServerReturn{type, true});
}

bool HttpManager::RetriesChain(CmdEnum type) const {
  if (!chainRetry_) return false;
  switch (type) {
    case CmdEnum::COMMON_CONFIG:
    case CmdEnum::COMMON_UPDATE:
    case CmdEnum::REGISTER:
    case CmdEnum::CONFIG:
    case CmdEnum::LOGIN:
    case CmdEnum::USERSTATUS:
    case CmdEnum::AD_CONFIG:
    case CmdEnum::SIGN_CONFIG:
      return true;
    default:
      return false;
  }
}

void HttpManager::ShowNetworkAlert() {
  auto reset = [] { GamesManager::Instance().DispatchEvent(EventType::NETWORK_ERROR); };
  AlertData alert;
  alert.title = "Tips";
  alert.msg = Constant::NETWORK_ERROR_TIP;
  alert.onClose = reset;
  alert.onOK = reset;
  ModuleManager::Instance().Show(ModuleType::AlertPanel, alert);
}

void HttpManager::ShowErrorAlert(int code, const std::string& error, bool retry) {
  auto rebuild = [] { GamesManager::Instance().DispatchEvent(EventType::NETWORK_ERROR); };
  AlertData alert;
  alert.title = "Tips";
  alert.msg = error;
  switch (static_cast<wire::ErrorCode>(code)) {
    case wire::ErrorCode::SESSION_REBUILD:
      alert.onClose = rebuild;
      alert.onOK = rebuild;
      break;
    case wire::ErrorCode::TEASER_ALREADY_PAID: {
      auto next = [] {
        if (hooks().teaserNextLevelCallback) hooks().teaserNextLevelCallback();
      };
      alert.onClose = next;
      alert.onOK = next;
      break;
    }
    case wire::ErrorCode::UNAUTHORIZED:
      // The server does not know the stored token (its accounts were reset, or another install
      // registered this device since): forget it, so the rebuilt session registers again.
      if (!PlayerStateManager::Instance().Token().empty()) {
        PlayerStateManager::Instance().SetToken("");
        PlayerStateManager::Instance().SetUserId(0);
      }
      alert.onClose = rebuild;
      alert.onOK = rebuild;
      break;
    default:
      if (retry) {  // the startup screen waits for this answer: OK starts a new attempt
        alert.onClose = rebuild;
        alert.onOK = rebuild;
        break;
      }
      ModuleManager::Instance().Show(ModuleType::AlertPanel, error);
      return;
  }
  ModuleManager::Instance().Show(ModuleType::AlertPanel, alert);
}

void HttpManager::ShowRewardAnimation(RewardAnimationType type) {
  ModuleManager::Instance().Show(ModuleType::RewardAnimationPanel, type);
}

}  // namespace pellumo
