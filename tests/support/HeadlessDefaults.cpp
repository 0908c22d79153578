// Test programs show and play nothing: SDL gets its dummy video and audio drivers and the software
// renderer unless whoever started the program chose others. Set before main, so a test program
// started by hand or by ctest alone behaves as under scripts/test.
#include <cstdlib>

namespace {

const bool kHeadlessDefaults = [] {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_RENDER_DRIVER", "software", 0);
  return true;
}();

}  // namespace
