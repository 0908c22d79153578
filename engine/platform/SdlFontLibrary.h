/*
 * Declares the font library that finds, opens and keeps fonts by name and size. It owns them, so a
 * pointer from Get lasts only as long as the library.
 */
#pragma once

// Private to engine/platform: fonts through SDL_ttf.
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/platform/Platform.h"
#include "engine/platform/Font.h"

namespace engine {

class SdlFontLibrary final : public FontLibrary {
 public:
  explicit SdlFontLibrary(std::function<std::optional<std::filesystem::path>(std::string_view)> findFont);
  ~SdlFontLibrary() override;

  Font* Get(std::string_view name, int pixelSize) override;

 private:
  std::string FindFile(std::string_view name) const;

  std::function<std::optional<std::filesystem::path>(std::string_view)> findFont_;
  bool ready_ = false;
  // A null entry marks a font that could not be opened.
  std::map<std::pair<std::string, int>, std::unique_ptr<Font>, std::less<>> fonts_;
};

}  // namespace engine
