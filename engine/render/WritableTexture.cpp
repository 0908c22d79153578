/*
 * Writes pixels to the CPU copy and sends them to the device only when the dirty flag is set.
 */
#include "engine/render/WritableTexture.h"

#include "engine/platform/RenderDevice.h"

namespace engine {

void WritableTexture::SetPixel(int x, int y, Color color) {
  if (!Contains(x, y)) return;
  pixels_.Set(x, y, color);
  dirty_ = true;
}

const Texture* WritableTexture::Upload(RenderDevice& device) {
  if (!dirty_ && texture_) return texture_.get();
  // The texture is updated in place only while the sizes match; a resized bitmap gets a new one.
  if (texture_ && texture_->width() == pixels_.width && texture_->height() == pixels_.height) {
    device.UpdateTexture(*texture_, pixels_);
  } else {
    texture_ = device.CreateTexture(pixels_);
  }
  dirty_ = false;
  ++uploads_;
  return texture_.get();
}

}  // namespace engine
