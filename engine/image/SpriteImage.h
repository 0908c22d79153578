#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/base/Result.h"
#include "engine/platform/Bitmap.h"

namespace engine {

class RenderDevice;
struct Sprite;

// Pictures that do not come from the packaged resources (those go through Resources::GetSprite):
// PNG or JPEG bytes, typically downloaded, decoded and brought to the size they will be shown at.

// Decodes PNG or JPEG `bytes`; when `width` and `height` are both above 0 the picture is
// resized to exactly that many pixels (bilinear), whatever its own proportions.
Result<Bitmap> DecodeImage(std::span<const std::uint8_t> bytes, int width = 0, int height = 0);

// A sprite of the whole of `bitmap`, on a texture of `device` (no texture without a device,
// as in tests that only look at sizes). `name` is how logs and tests refer to it.
std::shared_ptr<Sprite> MakeSprite(std::string name, const Bitmap& bitmap, RenderDevice* device);

}  // namespace engine
