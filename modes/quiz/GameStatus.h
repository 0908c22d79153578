#pragma once

namespace pellumo {

// The state of the question on the quiz screen.
enum class GameStatus : int {
  READY = 0,     // the player may act
  RESULT = 1,    // a pick is being shown and judged
  REQUEST = 2,   // leaving was confirmed
  RESPONSE = 3,  // waiting for the first question
  USE_ITEM = 4,  // a lantern request is outstanding
};

}  // namespace pellumo
