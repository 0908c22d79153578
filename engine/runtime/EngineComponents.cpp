/*
 * Fills the shared ComponentRegistry with the built-in component types, pairing each C++ type with
 * a string key. The function fetches the registry once, makes one Register call per type and keeps
 * no state of its own. Adding a built-in type takes both the include that defines it and a
 * Register line.
 */
#include "engine/anim/ClipPlayer.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"
#include "engine/render/RawImage.h"
#include "engine/render/RectMask.h"
#include "engine/render/Text.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/LayoutElement.h"
#include "engine/widgets/LayoutGroup.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Toggle.h"

namespace engine {

void RegisterEngineComponents() {
  auto& r = ComponentRegistry::Instance();
  // The key is a literal separate from the template argument, so renaming a class leaves its key
  // as it was.
  r.Register<Image>("Image");
  r.Register<Text>("Text");
  r.Register<RectMask>("RectMask");
  r.Register<CanvasGroup>("CanvasGroup");
  r.Register<BoxCollider2D>("BoxCollider2D");
  r.Register<Button>("Button");
  r.Register<Toggle>("Toggle");
  r.Register<Slider>("Slider");
  r.Register<InputField>("InputField");
  r.Register<ScrollView>("ScrollView");
  r.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  r.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
  r.Register<LayoutElement>("LayoutElement");
  r.Register<RawImage>("RawImage");
  r.Register<ClipPlayer>("ClipPlayer");
}

}  // namespace engine
