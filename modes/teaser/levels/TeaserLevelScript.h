#pragma once
// What a level script's .cpp ends with: PELLUMO_TEASER_LEVEL(7) registers the class
// TeaserLevel_7 as the template component "TeaserLevel_7". The build lists every
// modes/teaser/levels/TeaserLevel_<N>.cpp and calls each one's registration (the generated
// TeaserLevelList.cpp), so adding a level touches no shared file; a script without the line
// fails to link, naming RegisterTeaserLevel_<N>.

#include "engine/template/ComponentRegistry.h"

#define PELLUMO_TEASER_LEVEL(N)                                                                    \
  namespace pellumo {                                                                              \
  void RegisterTeaserLevel_##N() {                                                                 \
    engine::ComponentRegistry::Instance().Register<TeaserLevel_##N>("TeaserLevel_" #N);            \
  }                                                                                                \
  }

namespace pellumo {

// Registers every level script of the build (generated).
void RegisterTeaserLevelScripts();

}  // namespace pellumo
