// The template loader over arbitrary JSON: a tree is built, or an error names the template and
// the JSON path at fault, never a crash. Nested templates are looked up among the game's own
// (resources/templates), so a nested reference may name a real one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/resources/Resources.h"
#include "engine/template/Templates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Resources resources({"resources"});
  static engine::Templates templates(resources);
  const auto json =
      nlohmann::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (json.is_discarded()) return 0;
  auto built = templates.BuildFromJson(json, "fuzz");
  if (!built && built.error().message.empty()) std::abort();
  return 0;
}
