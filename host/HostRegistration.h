#pragma once

namespace pellumo {

// Registers the host layer's component types with the template registry: the desktop host's ad
// panels, the rewarded-video player, the offer wall and the social-login dialog.
void RegisterHostComponents();

}  // namespace pellumo
