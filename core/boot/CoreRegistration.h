#pragma once

namespace pellumo {

// The core's template components and panel classes, registered in one table.
void RegisterCoreComponents();

}  // namespace pellumo
