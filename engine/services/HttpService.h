#pragma once

#include "engine/context/EngineContext.h"
#include "engine/services/HttpClient.h"

namespace engine {

// The engine's HTTP client, polled in the services stage of every frame, so that answers reach
// their callbacks (and awaiting routines) on the main thread between input and update.
// Reach it with EngineContext::Get().System<HttpService>().client().
class HttpService final : public EngineSystem {
 public:
  explicit HttpService(EngineContext& engine);
  ~HttpService() override;

  HttpClient& client() { return client_; }

 private:
  EngineContext& engine_;
  HttpClient client_;
  FrameLoop::HookId hook_ = 0;
};

}  // namespace engine
