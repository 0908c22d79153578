#pragma once

// Private to engine/platform: fonts through SDL_ttf.
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/render/Font.h"

namespace engine {

class Resources;

class SdlFontLibrary final : public FontLibrary {
 public:
  explicit SdlFontLibrary(const Resources& resources);
  ~SdlFontLibrary() override;

  Font* Get(std::string_view name, int pixelSize) override;

 private:
  std::string FindFile(std::string_view name) const;

  const Resources& resources_;
  bool ready_ = false;
  std::map<std::pair<std::string, int>, std::unique_ptr<Font>, std::less<>> fonts_;
};

}  // namespace engine
