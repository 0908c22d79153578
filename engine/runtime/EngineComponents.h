#pragma once

namespace engine {

// Registers the engine's own template components (Image, Text, RectMask, CanvasGroup, the
// widgets, the collider and the clip player). Engine::Create calls it; it is the one place where
// the runtime learns every component type of the layers below it.
void RegisterEngineComponents();

}  // namespace engine
