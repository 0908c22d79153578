#pragma once

namespace pellumo {

// The reward feedback and currency widgets' template components and panel classes: the reward
// dialog and animation, the coin and energy counters, the flight target and the avatar.
// Registered before the modes, whose screens show them.
void RegisterRewardsComponents();

}  // namespace pellumo
