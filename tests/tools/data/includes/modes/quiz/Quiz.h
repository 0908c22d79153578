#pragma once
#include "modes/slot/Slot.h"  // across: two modes are peers
