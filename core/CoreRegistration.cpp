#include "core/CoreRegistration.h"

#include "core/Main.h"
#include "engine/template/ComponentRegistry.h"

namespace pellumo {

void RegisterCoreComponents() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<Main>("Main");
}

}  // namespace pellumo
