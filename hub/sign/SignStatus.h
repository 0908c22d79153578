#pragma once

namespace pellumo {

// Where a day of the sign-in week stands (SignData.status).
enum class SignStatus : int {
  NOT_SIGN = 0,  // not yet due
  CAN_SIGN = 1,  // can be signed now
  SIGNED = 2,    // done
};

}  // namespace pellumo
