#pragma once

#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/base/Math.h"
#include "engine/context/FrameLoop.h"
#include "engine/context/Time.h"

namespace engine {

class EngineContext;
class Input;
class Platform;
class Resources;
class Scene;
class Templates;

// A per-engine service that lives as long as the engine (tweens, routines, input routing,
// network clients). It is made on first request by EngineContext::System<T>() from
// T(EngineContext&), usually registers its frame hooks in its constructor, and is destroyed after
// the scene, so components' destroy hooks can still reach it.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
};

// The running engine as every layer below the runtime reaches it: time, the frame loop, the
// per-engine systems, and the engine's parts (platform, resources, templates, scene, input).
// The parts are only declared here; each is defined in its own layer. The runtime's Engine
// (engine/runtime) builds them, fills this in and drives the frames; the game reaches the same
// object as Engine::Get(). One exists at a time.
class EngineContext {
 public:
  // The context in use; asserts that there is one.
  static EngineContext& Get();
  static EngineContext* TryGet();

  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  Time& time() { return time_; }
  FrameLoop& loop() { return loop_; }
  Platform& platform() { return *platform_; }
  Resources& resources() { return *resources_; }
  Templates& templates() { return *templates_; }
  Scene& scene() { return *scene_; }
  Input& input() { return *input_; }
  bool headless() const { return headless_; }

  // The transform from canvas units to output pixels for the current output size.
  virtual Affine CanvasToScreen() const = 0;
  // The drag threshold in canvas units: ceil(dpi / 80) pixels.
  float dragThreshold() const { return dragThreshold_; }
  void SetDragThreshold(float units) { dragThreshold_ = units; }

  // The engine's single instance of system T, made on first use.
  template <typename T>
  T& System() {
    static_assert(std::is_base_of_v<EngineSystem, T>, "EngineContext::System<T>: T must derive from EngineSystem");
    if (T* found = FindSystem<T>()) return *found;
    auto made = std::make_unique<T>(*this);
    T* raw = made.get();
    systemOrder_.push_back(std::type_index(typeid(T)));
    systems_.emplace(std::type_index(typeid(T)), std::move(made));
    return *raw;
  }
  template <typename T>
  T* FindSystem() {
    auto it = systems_.find(std::type_index(typeid(T)));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 protected:
  explicit EngineContext(bool headless) : headless_(headless) {}
  virtual ~EngineContext();

  // Makes this the context in use (asserts that no other is).
  void MakeCurrent();
  // Destroys the systems, newest first.
  void DestroySystems();

  // Set by the runtime, which owns them.
  Platform* platform_ = nullptr;
  Resources* resources_ = nullptr;
  Templates* templates_ = nullptr;
  Scene* scene_ = nullptr;
  Input* input_ = nullptr;
  Time time_;
  FrameLoop loop_;
  float dragThreshold_ = 2;

 private:
  bool headless_;
  std::map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
  std::vector<std::type_index> systemOrder_;  // destroyed newest first
};

}  // namespace engine
