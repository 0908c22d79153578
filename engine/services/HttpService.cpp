#include "engine/services/HttpService.h"

namespace engine {

HttpService::HttpService(EngineContext& engine) : engine_(engine) {
  hook_ = engine_.loop().Add(FrameStage::kServices, [this] { client_.Poll(); });
}

HttpService::~HttpService() { engine_.loop().Remove(hook_); }

}  // namespace engine
