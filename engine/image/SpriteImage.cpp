/*
 * Decodes picture bytes to a bitmap of the wanted size and wraps a bitmap in a sprite, passing
 * decoding failures back as the Result's error.
 */
#include "engine/image/SpriteImage.h"

#include "engine/platform/RenderDevice.h"
#include "engine/platform/Texture.h"

namespace engine {

Result<Bitmap> DecodeImage(std::span<const std::uint8_t> bytes, int width, int height) {
  if (bytes.empty()) return Error{"no image bytes"};
  auto decoded = DecodeImageBytes(bytes.data(), bytes.size());
  if (!decoded) return decoded;
  // One missing dimension is enough to keep the picture's own size: 64 x 0 does not resize.
  if (width <= 0 || height <= 0) return decoded;
  Bitmap& original = decoded.value();
  if (original.width == width && original.height == height) return decoded;
  return Resize(original, width, height);
}

std::shared_ptr<Sprite> MakeSprite(std::string name, const Bitmap& bitmap, RenderDevice* device) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::move(name);
  sprite->rect = {0, 0, static_cast<float>(bitmap.width), static_cast<float>(bitmap.height)};
  // Without a device the sprite still has its name and rect.
  if (device) sprite->texture = device->CreateTexture(bitmap);
  return sprite;
}

}  // namespace engine
