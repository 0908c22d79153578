/*
 * Draws textured and coloured triangles through an SDL renderer, either one passed in or a
 * software renderer over a surface of its own. Between BeginFrame and EndFrame each draw first
 * tries the quick rectangle path and falls back to geometry. A pending log becomes active at
 * BeginFrame, records clips and draws alongside the real drawing, and is let go at EndFrame.
 * Finished frames are read from the surface when offscreen, or from a copy saved on request for a
 * window.
 */
#include "engine/platform/SdlRenderDevice.h"

#include <cmath>
#include <cstring>
#include <string>

namespace engine {

namespace {

// Owns its SDL texture. SDL destroys a renderer's textures along with the renderer, so these
// objects must be released before it.
class SdlTexture final : public Texture {
 public:
  SdlTexture(SDL_Texture* texture, int w, int h) : Texture(w, h), texture_(texture) {}
  ~SdlTexture() override {
    if (texture_) SDL_DestroyTexture(texture_);
  }
  SDL_Texture* get() const { return texture_; }

 private:
  SDL_Texture* texture_;
};

// The casts to SDL_Vertex below rely on this. Only the size is checked, so the order and types of
// the fields must be kept in step by hand.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "Vertex must match SDL_Vertex's layout");

}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Returns null on failure; the destructor frees whatever part was already made.
std::unique_ptr<SdlRenderDevice> SdlRenderDevice::CreateOffscreen(int width, int height) {
  std::unique_ptr<SdlRenderDevice> device(new SdlRenderDevice());
  device->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!device->surface_) return nullptr;
  device->renderer_ = SDL_CreateSoftwareRenderer(device->surface_);
  if (!device->renderer_) return nullptr;
  device->ownsRenderer_ = true;
  SDL_SetRenderDrawBlendMode(device->renderer_, SDL_BLENDMODE_BLEND);
  return device;
}

SdlRenderDevice::~SdlRenderDevice() {
  // The software renderer draws into the surface, so it must go first. A renderer passed in from
  // outside is left to its owner.
  if (ownsRenderer_ && renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

std::shared_ptr<Texture> SdlRenderDevice::CreateTexture(const Bitmap& bitmap) {
  // SDL refuses textures with a zero side, so an empty bitmap gets a 1 by 1 texture and no upload.
  int w = std::max(1, bitmap.width), h = std::max(1, bitmap.height);
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  if (!bitmap.empty()) SDL_UpdateTexture(t, nullptr, bitmap.pixels.data(), bitmap.width * 4);
  return std::make_shared<SdlTexture>(t, w, h);
}

void SdlRenderDevice::UpdateTexture(Texture& texture, const Bitmap& bitmap) {
  auto& t = static_cast<SdlTexture&>(texture);
  // The texture keeps its size for life; a bitmap of another size is ignored and the old pixels
  // stay.
  if (bitmap.width != t.width() || bitmap.height != t.height()) return;
  SDL_UpdateTexture(t.get(), nullptr, bitmap.pixels.data(), bitmap.width * 4);
}

int SdlRenderDevice::width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlRenderDevice::height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void SdlRenderDevice::BeginFrame(Color clear) {
  // Taking the pending log and clearing it makes one request cover exactly one frame. What the log
  // held before is dropped.
  log_ = pendingLog_;
  pendingLog_ = nullptr;
  if (log_) {
    log_->clear = {clear.r, clear.g, clear.b, clear.a};
    log_->calls.clear();
    log_->vertices.clear();
    log_->indices.clear();
  }
  // A clip left from the last frame would otherwise cut into this one.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderClear(renderer_);
  // From here until EndFrame, ReadPixels reports an error instead of a half-drawn frame.
  lastFrameValid_ = false;
}

void SdlRenderDevice::SetClip(const PixelRect* clip) {
  if (log_) {
    SdlDrawCall call;
    call.kind = SdlDrawCall::Kind::kClip;
    call.clipped = clip != nullptr;
    if (clip) call.clip = {clip->x, clip->y, clip->width, clip->height};
    log_->calls.push_back(call);
  }
  if (!clip) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect r{clip->x, clip->y, clip->width, clip->height};
  SDL_RenderSetClipRect(renderer_, &r);
}

namespace {

// An unrotated, unmirrored quad of one colour (what most images and texts are) goes through the
// renderer's blit path, which the software renderer does many times faster than triangles.
bool DrawAsBlit(SDL_Renderer* renderer, SDL_Texture* t, const Texture* texture, const Vertex* v, int vertexCount,
                const int* idx, int indexCount, SdlDrawLog* log) {
  // False tells the caller to draw triangles; true means the quad is dealt with, even if nothing
  // was drawn. Only this exact vertex and index order is recognised.
  if (vertexCount != 4 || indexCount != 6) return false;
  static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i)
    if (idx[i] != kQuad[i]) return false;
  // Corners in order bottom-left, bottom-right, top-right, top-left on screen (y down).
  if (v[0].y != v[1].y || v[1].x != v[2].x || v[2].y != v[3].y || v[3].x != v[0].x) return false;
  if (!(v[1].x > v[0].x && v[0].y > v[3].y)) return false;
  // A blit takes a single colour, so gradients go to the triangle path.
  if (!(v[0].color == v[1].color && v[0].color == v[2].color && v[0].color == v[3].color)) return false;
  const Color c = v[0].color;
  // The software renderer keeps whole pixels of a rectangle's corner and of its size, each cut
  // down on its own; rounding the edges instead lets quads that share an edge meet exactly.
  float left = std::round(v[0].x), right = std::round(v[1].x), top = std::round(v[3].y), bottom = std::round(v[0].y);
  if (right <= left || bottom <= top) return true;  // thinner than half a pixel: nothing to draw
  // Edges at 10.4 and 20.6 become 10 and 21, a width of 11, and a neighbour that starts at 20.6
  // also begins at 21: no gap and no overlap.
  SDL_FRect dst{left, top, right - left, bottom - top};
  if (!t) {
    if (log) {
      SdlDrawCall call;
      call.kind = SdlDrawCall::Kind::kFill;
      call.dst = dst;
      call.color = {c.r, c.g, c.b, c.a};
      log->calls.push_back(call);
    }
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer, &dst);
    return true;
  }
  // Texture coordinates must run the same way as the corners.
  if (!(v[1].u > v[0].u && v[0].v > v[3].v) || v[0].u != v[3].u || v[1].u != v[2].u || v[0].v != v[1].v ||
      v[2].v != v[3].v)
    return false;
  float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
  // Texture coordinates become whole texels, rounded to the nearest: from 0.25 to 0.75 on a
  // texture 64 wide gives x = 16 and a width of 32.
  SDL_Rect src{static_cast<int>(v[3].u * tw + 0.5f), static_cast<int>(v[3].v * th + 0.5f),
               static_cast<int>((v[1].u - v[0].u) * tw + 0.5f), static_cast<int>((v[0].v - v[3].v) * th + 0.5f)};
  if (log) {
    SdlDrawCall call;
    call.kind = SdlDrawCall::Kind::kCopy;
    call.texture = t;
    call.src = src;
    call.dst = dst;
    call.color = {c.r, c.g, c.b, c.a};
    log->calls.push_back(call);
  }
  // These settings stay on the texture after the draw, so the triangle path has to reset them.
  SDL_SetTextureColorMod(t, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t, c.a);
  SDL_RenderCopyF(renderer, t, &src, &dst);
  return true;
}

}  // namespace

void SdlRenderDevice::DrawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                                    const int* indices, int indexCount) {
  SDL_Texture* t = texture ? static_cast<const SdlTexture*>(texture)->get() : nullptr;
  if (DrawAsBlit(renderer_, t, texture, vertices, vertexCount, indices, indexCount, log_)) return;
  if (log_) {
    SdlDrawCall call;
    call.kind = SdlDrawCall::Kind::kGeometry;
    call.texture = t;
    // Indices are logged unchanged and count from this offset: if the log already holds 8
    // vertices, index 0 of this call means vertex 8.
    call.firstVertex = static_cast<int>(log_->vertices.size());
    call.vertexCount = vertexCount;
    call.firstIndex = static_cast<int>(log_->indices.size());
    call.indexCount = indexCount;
    const auto* sdlVertices = reinterpret_cast<const SDL_Vertex*>(vertices);
    log_->vertices.insert(log_->vertices.end(), sdlVertices, sdlVertices + vertexCount);
    if (indices) log_->indices.insert(log_->indices.end(), indices, indices + indexCount);
    else call.indexCount = 0;
    log_->calls.push_back(call);
  }
  if (t) {
    // Vertex colours already carry the tint here; a colour left by an earlier blit would be
    // multiplied in as well.
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
  }
  SDL_RenderGeometry(renderer_, t, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount, indices, indexCount);
}

void SdlRenderDevice::EndFrame() {
  log_ = nullptr;
  if (surface_) {
    // The software renderer draws straight into the surface, which ReadPixels reads.
    SDL_RenderFlush(renderer_);
    lastFrameValid_ = true;
    return;
  }
  // A window: read back before presenting, since the back buffer is undefined afterwards. Only
  // done on request, as reading back stalls the GPU.
  if (wantReadback_) {
    lastFrame_ = Bitmap(width(), height());
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, lastFrame_.pixels.data(), lastFrame_.width * 4);
    lastFrameValid_ = true;
    // One request keeps one frame. Later frames read as not captured until asked for again.
    wantReadback_ = false;
  }
  SDL_RenderPresent(renderer_);
}

Result<Bitmap> SdlRenderDevice::ReadPixels() {
  if (!lastFrameValid_) return Error{"no captured frame: call CaptureNextFrame before rendering it"};
  // Returns a copy, so the same frame can be read more than once.
  if (!surface_) return lastFrame_;
  Bitmap frame(surface_->w, surface_->h);
  SDL_LockSurface(surface_);
  for (int y = 0; y < surface_->h; ++y) {
    std::memcpy(&frame.pixels[static_cast<size_t>(y) * surface_->w * 4],
                static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch,
                static_cast<size_t>(surface_->w) * 4);
  }
  SDL_UnlockSurface(surface_);
  return frame;
}

}  // namespace engine
