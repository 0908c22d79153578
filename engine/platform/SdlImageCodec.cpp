// PNG/JPEG decoding and PNG writing through SDL_image.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/platform/Bitmap.h"

namespace engine {

namespace {

// Takes over `loaded` and frees it on both the converted and the direct path. `what` begins the
// error text; a null surface becomes an error with the decoder's message.
Result<Bitmap> FromSurface(SDL_Surface* loaded, const std::string& what) {
  if (!loaded) return Error{what + ": " + IMG_GetError()};
  // Pictures with alpha come out of the decoder as RGBA already: no converted copy for those.
  SDL_Surface* rgba = loaded;
  if (loaded->format->format != SDL_PIXELFORMAT_RGBA32) {
    rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return Error{what + ": cannot convert to RGBA: " + SDL_GetError()};
  }
  Bitmap bitmap;
  bitmap.width = rgba->w;
  bitmap.height = rgba->h;
  SDL_LockSurface(rgba);
  const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
  const size_t row = static_cast<size_t>(rgba->w) * 4;
  // A picture 3 pixels wide has rows of 12 bytes: with a pitch of 12 the block is copied whole,
  // with 16 the padding must be skipped row by row.
  if (static_cast<size_t>(rgba->pitch) == row) {
    bitmap.pixels.assign(pixels, pixels + row * rgba->h);  // one copy, no zeroing first
  } else {
    bitmap.pixels.resize(row * rgba->h);
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(&bitmap.pixels[static_cast<size_t>(y) * row], pixels + static_cast<size_t>(y) * rgba->pitch, row);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return bitmap;
}

}  // namespace

Result<Bitmap> DecodeImageFile(const std::filesystem::path& path) {
  return FromSurface(IMG_Load(path.c_str()), path.string());
}

Result<Bitmap> DecodeImageBytes(const void* data, size_t size) {
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  // The 1 makes SDL_image close the stream itself, on failure too. The stream reads the caller's
  // bytes in place, so they must stay valid during the call.
  return FromSurface(IMG_Load_RW(rw, 1), "image bytes");
}

Status SavePng(const Bitmap& bitmap, const std::filesystem::path& path) {
  // The surface borrows the bitmap's pixels, and freeing it leaves them alone. The cast only
  // satisfies SDL's signature; saving just reads them.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(bitmap.pixels.data()), bitmap.width, bitmap.height, 32, bitmap.width * 4,
      SDL_PIXELFORMAT_RGBA32);
  if (!surface) return Error{std::string("cannot make a surface for ") + path.string() + ": " + SDL_GetError()};
  int rc = IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  if (rc != 0) return Error{std::string("cannot write ") + path.string() + ": " + IMG_GetError()};
  return Status::Ok();
}

// Frees what SDL keeps for the calling thread, such as its error text. It has to run on the
// decoding thread itself, after its last SDL call.
void ReleaseDecoderThreadState() { SDL_TLSCleanup(); }

}  // namespace engine
