#pragma once

namespace pellumo {

// Whether a level still takes answers. A level goes READY -> DONE on its first right judgement
// and stays DONE; a level with a retry reset is DONE for a moment after a wrong try, which keeps
// input out while it puts itself back.
enum class TeaserStatus : int {
  READY = 0,
  DONE = 1,
};

}  // namespace pellumo
