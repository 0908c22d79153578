#pragma once

namespace pellumo {

// The hub layer's template components and panel classes, registered in one table.
void RegisterHubComponents();

}  // namespace pellumo
