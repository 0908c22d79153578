#include "modes/ModesRegistration.h"

#include "engine/template/ComponentRegistry.h"
#include "modes/quiz/ChoiceItem.h"
#include "modes/slot/SlotRotateComponent.h"

namespace pellumo {

void RegisterModesComponents() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<ChoiceItem>("ChoiceItem");
  r.Register<SlotRotateComponent>("SlotRotateComponent");
}

}  // namespace pellumo
