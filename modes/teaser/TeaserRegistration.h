#pragma once

namespace pellumo {

// Registers the teaser's panels, pieces, building blocks and level scripts, and the request
// pipeline's hook for a level paid already (9101).
void RegisterTeaserComponents();

}  // namespace pellumo
