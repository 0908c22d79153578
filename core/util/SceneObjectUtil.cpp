/*
 * Derives the visible size in canvas units from the scene's canvas height and the device's pixel
 * size, reading both afresh on each call.
 */
#include "core/util/SceneObjectUtil.h"

#include "engine/runtime/Engine.h"
#include "engine/platform/RenderDevice.h"
#include "engine/scene/Scene.h"

namespace pellumo {

namespace {
float OrthographicSize(engine::Engine& engine) { return engine.scene().canvasSize().y / 2.0f; }
}  // namespace

float SceneObjectUtil::ScreenHeight() {
  engine::Engine* engine = engine::Engine::TryGet();
  return engine ? 2.0f * OrthographicSize(*engine) : 0.0f;
}

float SceneObjectUtil::ScreenWidth() {
  engine::Engine* engine = engine::Engine::TryGet();
  if (!engine) return 0.0f;
  const engine::RenderDevice& device = engine->device();
  // Guards the division below. Example: canvas height 1920 on a 1080 x 2400 output gives 1920 /
  // 2400 * 1080 = 864.
  if (device.height() <= 0) return 0.0f;
  return ScreenHeight() / static_cast<float>(device.height()) * static_cast<float>(device.width());
}

}  // namespace pellumo
