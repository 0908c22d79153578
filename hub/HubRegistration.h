#pragma once

namespace pellumo {

// The hub layer's template components and panel classes, registered in one table: the hub
// screen, the shop and the daily sign-in (the reward widgets have RegisterRewardsComponents).
void RegisterHubComponents();

}  // namespace pellumo
