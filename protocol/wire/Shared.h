// Small records that several commands share.
#pragma once

#include "protocol/wire/WireRecord.h"

namespace pellumo::wire {

// The player's energy: current points, the cap of natural regeneration, and the seconds until
// the next regenerated point (-1 when at or above the cap).
struct Energy {
  int energy = 0;
  int max_energy = 0;
  int cd = 0;
  bool operator==(const Energy&) const = default;
};
PELLUMO_WIRE_RECORD(Energy, energy, max_energy, cd);

// A battle rank: tier from 1 and the stars held in it.
struct Dan {
  int dan = 0;
  int star = 0;
  bool operator==(const Dan&) const = default;
};
PELLUMO_WIRE_RECORD(Dan, dan, star);

}  // namespace pellumo::wire
