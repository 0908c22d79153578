#pragma once

namespace pellumo {

// The game modes' template components and panel classes, registered in one table.
void RegisterModesComponents();

}  // namespace pellumo
