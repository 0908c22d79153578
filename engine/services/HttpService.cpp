/*
 * Hooks the HTTP client into the frame loop for polling and idle waiting.
 */
#include "engine/services/HttpService.h"

namespace engine {

HttpService::HttpService(EngineContext& engine) : engine_(engine) {
  hook_ = engine_.loop().Add(FrameStage::kServices, [this] { client_.Poll(); });
  engine_.loop().SetIdleWaiter([this](double seconds) { return client_.WaitForActivity(seconds); });
}

HttpService::~HttpService() {
  // Both callbacks capture this, so they are withdrawn before client_ is destroyed.
  engine_.loop().SetIdleWaiter(nullptr);
  engine_.loop().Remove(hook_);
}

}  // namespace engine
