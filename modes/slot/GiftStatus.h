#pragma once

namespace pellumo {

// The state of one daily gift box, as ConfigData.gift_status lists it for the three boxes.
enum class GiftStatus : int {
  NORMAL = 0,  // its threshold of right answers is not reached yet
  READY = 1,   // the free spin is waiting
  OPEN = 2,    // the free spin has been used
};

}  // namespace pellumo
