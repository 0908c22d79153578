#pragma once

namespace pellumo {

// Registers the withdrawal flow's panels and template components.
void RegisterCashOutComponents();

}  // namespace pellumo
