// One level file of the teaser's level table, as the build and the server read it: arbitrary
// text is a record or a message naming what is wrong, never a crash; a record that reads is
// one the table checks without trouble.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol/wire/LevelSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using pellumo::wire::LevelSource;
  const auto read = LevelSource::ParseRecord(std::string_view(reinterpret_cast<const char*>(data), size), "level_1.json");
  if (read.ok()) {
    (void)LevelSource::Validate({read.value});
    (void)LevelSource::Validate({read.value, read.value});
  } else if (read.error.empty()) {
    std::abort();
  }
  return 0;
}
