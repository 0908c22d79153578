#pragma once

#include "core/bus/Delegate.h"

namespace pellumo {

// What the opener of the energy dialog wants done once energy has been added (may be empty).
struct EnergyAlertData {
  Action onAdSuccess;
};

}  // namespace pellumo
