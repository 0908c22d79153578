#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/Component.h"

namespace engine {

// Maps the component type names used in templates to C++ classes. Each layer registers its
// types in one table function at start-up (engine: RegisterEngineComponents in the runtime; the game layers
// have their own), so the list of what templates may name is readable in one place.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  static ComponentRegistry& Instance();

  template <typename T>
  void Register(std::string name) {
    Register(std::move(name), [] { return std::make_unique<T>(); });
  }
  void Register(std::string name, Factory factory);
  bool Has(std::string_view name) const;
  // A new component of that type, or null when the name is unknown.
  std::unique_ptr<Component> Create(std::string_view name) const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace engine
