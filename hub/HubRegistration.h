#pragma once

namespace pellumo {

// The hub layer's template components and panel classes, registered in one table: the reward
// dialog and animation, the currency widgets, the shop and the daily sign-in.
void RegisterHubComponents();

}  // namespace pellumo
