#include "modes/ModesRegistration.h"

#include "engine/template/ComponentRegistry.h"
#include "modes/quiz/ChoiceItem.h"

namespace pellumo {

void RegisterModesComponents() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<ChoiceItem>("ChoiceItem");
}

}  // namespace pellumo
