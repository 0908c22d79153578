// The settings file of a data directory: arbitrary text gives the settings or an error that
// says what is wrong, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/state/AppSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto parsed = pellumo::AppSettings::Parse(text, "settings.json");
  (void)parsed;
  return 0;
}
