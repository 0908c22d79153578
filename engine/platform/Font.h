#pragma once

#include <string_view>

#include "engine/platform/Bitmap.h"

namespace engine {

// One typeface at one pixel size. Text is rendered white with coverage in alpha; colour is
// applied when the rendered runs are composed.
class Font {
 public:
  virtual ~Font() = default;
  virtual int pixelSize() const = 0;
  virtual int ascent() const = 0;
  virtual int descent() const = 0;   // negative, below the baseline
  virtual int lineSkip() const = 0;  // recommended distance between baselines
  virtual int MeasureWidth(std::string_view utf8) = 0;
  virtual Bitmap Render(std::string_view utf8) = 0;
};

// Opens fonts by resource name ("Fonts/Quicksand-Bold") and size; fonts are kept for the run.
class FontLibrary {
 public:
  virtual ~FontLibrary() = default;
  // The font, or the fallback face when `name` cannot be found; null only when no font at all
  // can be opened.
  virtual Font* Get(std::string_view name, int pixelSize) = 0;
};

}  // namespace engine
