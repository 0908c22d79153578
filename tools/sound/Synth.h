#pragma once
// Renders a SoundScript into interleaved float samples. Each note is an oscillator (or additive
// partials, or a drum model) shaped by an ADSR envelope, filtered, panned and mixed. For a looping
// script the buffer is exactly the loop's length and anything that rings past the end (releases,
// echoes) is wrapped round to the start, so the loop joins without a click or a gap.

#include <vector>

#include "tools/sound/SoundScript.h"

namespace pellumo::tools {

class Synth {
 public:
  // Interleaved samples (channels of the script), normalised so the loudest is script.peak.
  static std::vector<float> Render(const SoundScript& script);
};

}  // namespace pellumo::tools
