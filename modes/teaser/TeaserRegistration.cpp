/*
 * Makes the teaser mode known to the rest of the program. Components go into the component
 * registry under string names, panels go to the module manager under their ModuleType, and the
 * request pipeline gets a callback into the teaser controller. It has to run before a teaser
 * template is instantiated or a teaser panel is shown, as both rely on these entries.
 */
#include "modes/teaser/TeaserRegistration.h"

#include "core/panels/ModuleManager.h"
#include "engine/template/ComponentRegistry.h"
#include "modes/teaser/Acceleration.h"
#include "modes/teaser/BaseTeaserTopic.h"
#include "modes/teaser/EraseMask.h"
#include "modes/teaser/TeaserChooseLevelPanel.h"
#include "modes/teaser/TeaserChooseResultIconComponent.h"
#include "modes/teaser/TeaserController.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/TeaserGiftPanel.h"
#include "modes/teaser/TeaserLevelItem.h"
#include "modes/teaser/TeaserPanel.h"
#include "modes/teaser/TeaserPassPanel.h"
#include "modes/teaser/TeaserResultPanel.h"
#include "modes/teaser/blocks/TeaserDelayedRight.h"
#include "modes/teaser/blocks/TeaserEntry.h"
#include "modes/teaser/blocks/TeaserNamedContact.h"
#include "modes/teaser/blocks/TeaserPinchZoom.h"
#include "modes/teaser/blocks/TeaserRetryReset.h"
#include "modes/teaser/blocks/TeaserShake.h"
#include "modes/teaser/blocks/TeaserTapChoice.h"
#include "modes/teaser/blocks/TeaserWatchedPosition.h"
#include "modes/teaser/blocks/TeaserHoldTogether.h"
#include "modes/teaser/blocks/TeaserWrongTaps.h"
#include "modes/teaser/levels/TeaserLevelScript.h"
#include "protocol/HttpManager.h"

namespace pellumo {

// Each component is registered under an explicit string, separate from the C++ type, so renaming a
// class does not by itself change its key. A new block needs its own line here.
void RegisterTeaserComponents() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<BaseTeaserTopic>("BaseTeaserTopic");
  r.Register<TeaserChooseResultIconComponent>("TeaserChooseResultIconComponent");
  r.Register<TeaserDragUI>("TeaserDragUI");
  r.Register<Acceleration>("Acceleration");
  r.Register<TeaserLevelItem>("TeaserLevelItem");
  r.Register<TeaserTapChoice>("TeaserTapChoice");
  // The two concrete entries are registered but not their base TeaserEntry, which cannot be
  // created because its Judge is pure virtual.
  r.Register<TeaserNumberEntry>("TeaserNumberEntry");
  r.Register<TeaserTextEntry>("TeaserTextEntry");
  r.Register<TeaserPinchZoom>("TeaserPinchZoom");
  r.Register<TeaserShake>("TeaserShake");
  r.Register<TeaserDelayedRight>("TeaserDelayedRight");
  r.Register<TeaserWatchedPosition>("TeaserWatchedPosition");
  r.Register<TeaserNamedContact>("TeaserNamedContact");
  r.Register<TeaserRetryReset>("TeaserRetryReset");
  r.Register<TeaserHoldTogether>("TeaserHoldTogether");
  r.Register<TeaserWrongTaps>("TeaserWrongTaps");
  r.Register<EraseMask>("EraseMask");
  // The level scripts have their own registration function, so a new script is added there and not
  // in this list.
  RegisterTeaserLevelScripts();

  // Each ModuleType ties a panel class to the value that callers pass to ModuleManager's Show and
  // Hide, as TeaserPanel does to open the pass dialog.
  ModuleManager::RegisterPanel<TeaserPanel>(ModuleType::TeaserPanel);
  ModuleManager::RegisterPanel<TeaserChooseLevelPanel>(ModuleType::TeaserChooseLevelPanel);
  ModuleManager::RegisterPanel<TeaserPassPanel>(ModuleType::TeaserPassPanel);
  ModuleManager::RegisterPanel<TeaserResultPanel>(ModuleType::TeaserResultPanel);
  ModuleManager::RegisterPanel<TeaserGiftPanel>(ModuleType::TeaserGiftPanel);

  // Closing the alert of a level paid already moves on as a payment would.
  HttpManager::hooks().teaserNextLevelCallback = [] { TeaserController::Instance().NextLevelCallback(); };
}

}  // namespace pellumo
