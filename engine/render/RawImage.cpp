/*
 * Draws a picture, or a chosen part of it, over a node's rectangle, and can swap it for a pixel
 * buffer that code may edit. MakeWritable fills that buffer from the sprite's file or with a flat
 * colour; once it exists, Draw and CanvasToPixel use it in place of the sprite. Loading another
 * texture discards the buffer.
 */
#include "engine/render/RawImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/context/EngineContext.h"
#include "engine/render/DrawContext.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"

namespace engine {

namespace {

// The sprite's own pixels, read again from its file (textures on the device cannot be read).
Result<Bitmap> SpritePixels(const Sprite& sprite) {
  if (sprite.sourcePath.empty()) return Error{"the sprite \"" + sprite.name + "\" has no file to read"};
  auto file = DecodeImageFile(sprite.sourcePath);
  if (!file) return file.error();
  const Bitmap& whole = file.value();
  int x0 = static_cast<int>(sprite.rect.x), y0 = static_cast<int>(sprite.rect.y);
  int w = static_cast<int>(sprite.rect.width), h = static_cast<int>(sprite.rect.height);
  // The region is the entire file, so the decoded bitmap is returned without a crop.
  if (x0 == 0 && y0 == 0 && w == whole.width && h == whole.height) return file;
  Bitmap out(w, h);
  for (int y = 0; y < h; ++y) {
    if (y0 + y < 0 || y0 + y >= whole.height) continue;
    // Copies just the columns that exist in the file, at four bytes per pixel. With x0 = -2 and w
    // = 10, source column 0 goes to output column 2.
    int from = std::clamp(x0, 0, whole.width), to = std::clamp(x0 + w, 0, whole.width);
    if (to <= from) continue;
    std::memcpy(&out.pixels[(static_cast<size_t>(y) * w + (from - x0)) * 4],
                &whole.pixels[(static_cast<size_t>(y0 + y) * whole.width + from) * 4], static_cast<size_t>(to - from) * 4);
  }
  return out;
}

}  // namespace

void RawImage::SetTexture(const std::string& path) {
  textureName_ = path;
  EngineContext* engine = EngineContext::TryGet();
  sprite_ = (engine && !path.empty()) ? engine->resources().GetSprite(path) : nullptr;
  // Otherwise Draw would keep showing the old buffer. This destroys the object MakeWritable
  // returned, so references to it must not outlive this call.
  writable_.reset();
}

WritableTexture& RawImage::MakeWritable(Vec2 blankSize, Color fill) {
  // A second call returns the existing buffer with its edits; blankSize and fill then have no
  // effect.
  if (writable_) return *writable_;
  Bitmap pixels;
  if (sprite_) {
    if (auto read = SpritePixels(*sprite_)) pixels = std::move(read).value();
  }
  // Reached with no pixels when there is no sprite or its file could not be read. The size is
  // raised to at least 1x1.
  if (pixels.empty()) {
    pixels = Bitmap(std::max(1, static_cast<int>(blankSize.x)), std::max(1, static_cast<int>(blankSize.y)));
    for (int y = 0; y < pixels.height; ++y)
      for (int x = 0; x < pixels.width; ++x) pixels.Set(x, y, fill);
  }
  writable_ = std::make_unique<WritableTexture>(std::move(pixels));
  return *writable_;
}

// Undoes the node transform, then maps through uvRect_ to a pixel of the shown picture. x and y
// are written only when it returns true.
bool RawImage::CanvasToPixel(Vec2 canvasPoint, int& x, int& y) const {
  if (!node()) return false;
  Rect r = node()->rect();
  if (r.width <= 0 || r.height <= 0) return false;
  Vec2 local = node()->InverseTransformPoint(canvasPoint);
  float u = uvRect_.x + (local.x - r.x) / r.width * uvRect_.width;
  float v = uvRect_.y + (1 - (local.y - r.y) / r.height) * uvRect_.height;  // y down in the picture
  int w = writable_ ? writable_->width() : sprite_ ? static_cast<int>(sprite_->rect.width) : 0;
  int h = writable_ ? writable_->height() : sprite_ ? static_cast<int>(sprite_->rect.height) : 0;
  // Points outside the picture are refused rather than wrapped, and u = 1 already counts as
  // outside.
  if (w <= 0 || h <= 0 || u < 0 || v < 0 || u >= 1 || v >= 1) return false;
  x = std::min(w - 1, static_cast<int>(std::floor(u * static_cast<float>(w))));
  y = std::min(h - 1, static_cast<int>(std::floor(v * static_cast<float>(h))));
  return true;
}

void RawImage::Draw(DrawContext& context, const Affine& localToWorld) {
  Rect rect = node()->rect();
  if (rect.width <= 0 || rect.height <= 0) return;
  // The buffer holds the picture alone, so uvRect_ applies to it directly, without the sprite's
  // offset in a larger texture.
  if (writable_) {
    const Texture* t = writable_->Upload(context.device());
    context.Quad(localToWorld, t, rect, uvRect_, EffectiveColor());
    return;
  }
  std::shared_ptr<Sprite> sprite = sprite_;
  if (sprite && gray()) sprite = context.resources().GetGraySprite(sprite);
  const Texture* t = sprite ? sprite->texture.get() : nullptr;
  Rect uv = uvRect_;
  if (t) {
    // The sprite's region of its texture, then uvRect within it.
    float tw = static_cast<float>(t->width()), th = static_cast<float>(t->height());
    // For a sprite at x 100, 50 wide, in a texture 200 wide, uvRect_ x 0.5 and width 0.5 give u
    // 0.625 and width 0.125.
    uv = {(sprite->rect.x + uvRect_.x * sprite->rect.width) / tw, (sprite->rect.y + uvRect_.y * sprite->rect.height) / th,
          uvRect_.width * sprite->rect.width / tw, uvRect_.height * sprite->rect.height / th};
  }
  context.Quad(localToWorld, t, rect, uv, EffectiveColor());
}

void RawImage::Deserialize(FieldReader& reader) {
  Graphic::Deserialize(reader);
  if (reader.Has("texture")) {
    std::string path;
    reader.Read("texture", path);
    SetTexture(path);
  }
  if (reader.Has("uvRect")) {
    std::vector<float> uv;
    reader.Read("uvRect", uv);
    if (uv.size() == 4) uvRect_ = {uv[0], uv[1], uv[2], uv[3]};
    else reader.Fail("uvRect", "expected [x, y, w, h]");
  }
  // These three are just stored; Awake acts on them, after the texture above has been set.
  reader.Read("writable", writableOnAwake_);
  reader.Read("writableSize", writableSize_);
  reader.Read("writableFill", writableFill_);
}

void RawImage::Awake() {
  // The size and fill matter only if the sprite yields no pixels.
  if (writableOnAwake_) MakeWritable(writableSize_, writableFill_.ToColor());
}

}  // namespace engine
