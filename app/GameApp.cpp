#include "app/GameApp.h"

#include <system_error>

#include "core/state/AppSettings.h"
#include "core/boot/CoreRegistration.h"
#include "core/boot/Main.h"
#include "core/panels/ModuleType.h"
#include "core/util/AssetPathUtil.h"
#include "core/boot/SingletonInstance.h"
#include "core/hostcalls/AnalyticsEnums.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/state/PlatformServices.h"
#include "core/state/PlayerStateManager.h"
#include "cashout/CashOutRegistration.h"
#include "core/startup/StartupRegistration.h"
#include "engine/runtime/Engine.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/services/HttpService.h"
#include "engine/services/WallClock.h"
#include "engine/services/UserDataDir.h"
#include "engine/template/Templates.h"
#include "host/MonetisationSetup.h"
#include "host/desktop/DesktopHost.h"
#include "host/HostRegistration.h"
#include "hub/HubRegistration.h"
#include "hub/rewards/RewardsRegistration.h"
#include "modes/ModesRegistration.h"
#include "protocol/HttpManager.h"
#include "modes/battle/SocketManager.h"
#include "server/EmbeddedServer.h"

namespace pellumo {

void RegisterAllComponents(GameApp::Layers layers) {
  using Layers = GameApp::Layers;
  RegisterCoreComponents();
  if (layers >= Layers::kHost) RegisterHostComponents();
  if (layers >= Layers::kModes) {
    RegisterRewardsComponents();  // the modes' screens show them
    RegisterModesComponents();
  }
  if (layers >= Layers::kAll) {
    RegisterStartupComponents();
    RegisterCashOutComponents();
    RegisterHubComponents();
  }
}

GameApp::~GameApp() {
  // The scene and its requests go before the server they talk to.
  engine_.reset();
  NativeCallUtil::Instance().SetHost(nullptr);
  if (embedded_) embedded_->Stop();
}

engine::Result<std::unique_ptr<GameApp>> GameApp::Boot(const Options& options) {
  // Nothing of an earlier boot in this process carries over (the managers, the hooks, the
  // pipeline's settings); in the program this finds nothing to clear.
  ResetSingletons();
  std::unique_ptr<GameApp> app(new GameApp());
  app->dataDir_ = options.dataDir.empty() ? engine::DefaultUserDataDir() : options.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(app->dataDir_, ec);
  if (ec) return engine::Error{"cannot use the data directory " + app->dataDir_.string() + ": " + ec.message()};
  std::filesystem::permissions(app->dataDir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);

  auto settings = AppSettings::Load(app->dataDir_ / AppSettings::kFileName);
  if (!settings) return settings.error();
  AppSettings::SetCurrent(settings.value());
  if (options.pinnedClock) engine::WallClock::Default().Pin(*options.pinnedClock);

  engine::Engine::Options eo;
  eo.headless = options.headless;
  eo.outputWidth = options.width;
  eo.outputHeight = options.height;
  eo.resourceRoots = options.extraResourceRoots;
  const auto& roots = options.resourceRoots.empty() ? engine::Resources::DefaultRoots() : options.resourceRoots;
  eo.resourceRoots.insert(eo.resourceRoots.end(), roots.begin(), roots.end());
  auto made = engine::Engine::Create(eo);
  if (!made) return made.error();
  app->engine_ = std::move(made).value();
  // The scene's, the startup screen's and the hub's pictures decode on worker threads while the
  // server starts and the start-up requests run; each gets its texture when it is first shown.
  if (options.layers >= Layers::kAll && options.showFirstScreen) {
    engine::Templates& templates = app->engine_->templates();
    std::vector<std::string> pictures = templates.SpritesOf("Scene/Main");
    for (ModuleType screen : {ModuleType::LoginPanel, ModuleType::MainPanel}) {
      auto more = templates.SpritesOf(AssetPathUtil::GetUI(std::string(ToString(screen))));
      pictures.insert(pictures.end(), more.begin(), more.end());
    }
    app->engine_->resources().Prefetch(pictures);
  }

  // The embedded server shares the data directory (and so the key file) with the client.
  if (!options.serverUrl.empty()) {
    app->serverUrl_ = options.serverUrl;
  } else if (options.embeddedServer) {
    std::string error;
    server::EmbeddedServer::Options so;
    so.data_dir = app->dataDir_.string();
    so.virtual_client_clock = options.headless;  // headless frames run on a virtual clock
    so.config_path = options.serverRulesFile.string();
    so.clock = options.serverClock;
    app->embedded_ = server::EmbeddedServer::Start(so, &error);
    if (!app->embedded_) return engine::Error{"cannot start the game server: " + error};
    app->serverUrl_ = app->embedded_->url();
  }

  if (options.host) {
    app->host_ = options.host;
  } else {
    auto host = DesktopHost::Create(AppSettings::Current(), app->dataDir_, options.debug);
    if (!host) return host.error();
    app->desktopHost_ = host.value().get();
    app->host_ = host.value();
  }
  NativeCallUtil::Instance().SetHost(app->host_);

  PlatformServices::options().dataDir = app->dataDir_;
  HttpManager::settings() = HttpManager::SettingsFrom(AppSettings::Current());
  HttpManager::SetEmbeddedServerUrl(app->serverUrl_);

  // A server that takes a connection and never answers must not hold a screen for ever: the
  // request fails, with the network alert, after the settings' time.
  engine::HttpClient::Options http = app->engine_->System<engine::HttpService>().client().options();
  const auto milliseconds = [](double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  };
  http.connectTimeout = milliseconds(AppSettings::kHttpConnectSeconds);
  http.transferTimeout = milliseconds(AppSettings::Current().httpTimeoutSeconds);
  app->engine_->System<engine::HttpService>().client().SetOptions(http);
  RegisterAllComponents(options.layers);
  // Made now, so every panel that listens for server answers hears the real pipeline.
  if (options.layers > Layers::kCore) HttpManager::Instance();
  if (app->desktopHost_) {
    if (auto installed = MonetisationSetup::InstallDesktop(*app->desktopHost_, app->dataDir_); !installed)
      return installed.error();
  }
  if (options.layers >= Layers::kHost) {
    Main::hooks().initAttribution = [] {
      NativeCallUtil::Instance().InitAttributionSDK(PlayerStateManager::Instance().UserId());
    };
  }
  // The play time of this launch, reported when the back key quits the game.
  Main::hooks().reportUseTime = [](float milliseconds) {
    NativeCallUtil::Instance().ReportEvent(Category::app_pellumo, EventName::ga_use_time, ReportEventType::value,
                                           milliseconds);
  };
  if (!options.showFirstScreen) Main::hooks().showFirstScreen = [] {};
  return app;
}

bool GameApp::RequestsInFlight() {
  if (SingletonInstance<HttpManager>::Exists() && HttpManager::Instance().InFlight() > 0) return true;
  // A battle's socket: the battle server keeps real time.
  if (SocketManager::AnyLive()) return true;
  engine::Engine* engine = engine::Engine::TryGet();
  auto* http = engine ? engine->FindSystem<engine::HttpService>() : nullptr;
  return http && http->client().InFlight() > 0;
}

engine::Status GameApp::StartScene() {
  auto scene = engine_->templates().Instantiate("Scene/Main", engine_->scene().root());
  if (!scene) return scene.error();
  return engine::Status::Ok();
}

}  // namespace pellumo
