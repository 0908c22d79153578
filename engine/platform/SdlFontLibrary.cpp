/*
 * Turns a font name and pixel size into a cached font that measures and draws UTF-8 text. A
 * request is answered from the cache first; otherwise the file is looked up, through the caller's
 * finder before the system paths, and up to three faces of that size are opened. Measuring and
 * rendering share one splitter that cuts the text into runs by face, so a measured width is the
 * sum of the same pieces that get drawn.
 */
#include "engine/platform/SdlFontLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"

namespace engine {

namespace {

// System copies of the faces the game ships, used when the build's resources lack them.
const char* SystemFontPath(std::string_view name) {
  if (name == "Fonts/Quicksand-Bold") return "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";
  if (name == "Fonts/Quicksand-Medium") return "/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf";
  if (name == "Fonts/Quicksand-Regular") return "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf";
  if (name == "Fonts/DejaVuSans") return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (name == "Fonts/DejaVuSans-Bold") return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  if (name == "Fonts/NotoColorEmoji") return "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  return nullptr;
}

// Reads the code point that starts at s[i] and moves i past it; i must be inside s. The lead byte
// tells how many bytes follow: E2 82 AC keeps 2 from the lead, then shifts in 6 bits twice and
// gives 0x20AC. At least one byte is consumed on each call, which is what ends the loop in
// ForEachRun, and a sequence cut off by the end of the text stops there.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
  uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  ++i;
  for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return cp;
}

// Takes over the surface and frees it, even when the conversion fails. A null surface, as from a
// failed render, gives an empty bitmap.
Bitmap FromSurface(SDL_Surface* surface) {
  if (!surface) return {};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surface);
  if (!rgba) return {};
  Bitmap b(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  // Copied row by row because a surface's pitch may be larger than width times 4, while the
  // bitmap's rows are packed.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&b.pixels[static_cast<size_t>(y) * rgba->w * 4],
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return b;
}

// A face at one size with fallbacks: characters the main face lacks come from DejaVu Sans, and
// pictographs from the colour emoji face (one fixed bitmap size, scaled to the line).
class SdlFont final : public Font {
 public:
  // Takes ownership of the faces. The fallback and emoji faces may be null, but the main one must
  // not be: the metrics and the line height read it unchecked.
  SdlFont(TTF_Font* main, TTF_Font* fallback, TTF_Font* emoji, int size)
      : main_(main), fallback_(fallback), emoji_(emoji), size_(size) {}
  ~SdlFont() override {
    if (main_) TTF_CloseFont(main_);
    if (fallback_) TTF_CloseFont(fallback_);
    if (emoji_) TTF_CloseFont(emoji_);
  }

  int pixelSize() const override { return size_; }
  int ascent() const override { return TTF_FontAscent(main_); }
  int descent() const override { return TTF_FontDescent(main_); }
  int lineSkip() const override { return TTF_FontLineSkip(main_); }

  int MeasureWidth(std::string_view utf8) override {
    int total = 0;
    ForEachRun(utf8, [&](TTF_Font* face, const std::string& run) {
      int w = 0, h = 0;
      TTF_SizeUTF8(face, run.c_str(), &w, &h);
      // Scaled just as Render scales the drawn run, so that the measured and drawn widths agree.
      if (face == emoji_) w = EmojiScaled(w, h).first;
      total += w;
    });
    return total;
  }

  Bitmap Render(std::string_view utf8) override {
    std::vector<Bitmap> parts;
    int width = 0;
    int height = TTF_FontHeight(main_);
    ForEachRun(utf8, [&](TTF_Font* face, const std::string& run) {
      Bitmap b = FromSurface(TTF_RenderUTF8_Blended(face, run.c_str(), SDL_Color{255, 255, 255, 255}));
      if (face == emoji_ && !b.empty()) {
        auto [w, h] = EmojiScaled(b.width, b.height);
        b = Resize(b, w, h);
      }
      width += b.width;
      parts.push_back(std::move(b));
    });
    // Empty text still yields a bitmap one pixel wide and a line high.
    Bitmap out(std::max(1, width), std::max(1, height));
    int x = 0;
    for (auto& p : parts) {
      // Centres each part in the line: a part 24 high in a line of 30 starts at y = 3.
      out.Blend(p, x, (height - p.height) / 2);
      x += p.width;
    }
    return out;
  }

 private:
  std::pair<int, int> EmojiScaled(int w, int h) const {
    int target = TTF_FontHeight(main_);
    if (h <= 0) return {w, h};
    return {static_cast<int>(std::lround(static_cast<double>(w) * target / h)), target};
  }

  // Calls emit once for each longest stretch of text that one face can draw, in text order. A
  // character that no face has stays with the main face.
  template <typename F>
  void ForEachRun(std::string_view utf8, F&& emit) {
    std::string run;
    TTF_Font* runFace = nullptr;
    size_t i = 0;
    while (i < utf8.size()) {
      size_t start = i;
      uint32_t cp = DecodeUtf8(utf8, i);
      TTF_Font* face = main_;
      if (!TTF_GlyphIsProvided32(main_, cp)) {
        if (fallback_ && TTF_GlyphIsProvided32(fallback_, cp)) face = fallback_;
        else if (emoji_ && TTF_GlyphIsProvided32(emoji_, cp)) face = emoji_;
      }
      // Variation selectors and joiners stay with the run they modify.
      if ((cp == 0xFE0F || cp == 0x200D) && runFace) face = runFace;
      // The finished run goes out before the new character is added, since that one belongs to the
      // next face.
      if (face != runFace && !run.empty()) {
        emit(runFace, run);
        run.clear();
      }
      runFace = face;
      run.append(utf8.substr(start, i - start));
    }
    if (!run.empty()) emit(runFace, run);
  }

  TTF_Font* main_;
  TTF_Font* fallback_;
  TTF_Font* emoji_;
  int size_;
};

}  // namespace

SdlFontLibrary::SdlFontLibrary(std::function<std::optional<std::filesystem::path>(std::string_view)> findFont)
    : findFont_(std::move(findFont)) {
  ready_ = TTF_WasInit() || TTF_Init() == 0;
  if (!ready_) Log::Error(std::string("cannot start the font renderer: ") + TTF_GetError());
}

SdlFontLibrary::~SdlFontLibrary() { fonts_.clear(); }

// An empty result means not found. A path from the finder is used as given; a system path counts
// only if the file exists.
std::string SdlFontLibrary::FindFile(std::string_view name) const {
  if (findFont_)
    if (auto found = findFont_(name)) return found->string();
  if (const char* system = SystemFontPath(name); system && std::filesystem::exists(system)) return system;
  return {};
}

Font* SdlFontLibrary::Get(std::string_view name, int pixelSize) {
  if (!ready_) return nullptr;
  auto key = std::make_pair(std::string(name), pixelSize);
  // A hit may be null: failed opens are stored too, so a missing font is searched for and logged
  // once per name and size.
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
  std::string mainPath = FindFile(name);
  std::string fallbackPath = FindFile("Fonts/DejaVuSans-Bold");
  if (mainPath.empty()) {
    Log::Warning("font \"" + std::string(name) + "\" not found; using DejaVu Sans");
    mainPath = fallbackPath;
  }
  TTF_Font* main = mainPath.empty() ? nullptr : TTF_OpenFont(mainPath.c_str(), pixelSize);
  if (!main) {
    Log::Error("cannot open any font for \"" + std::string(name) + "\": " + TTF_GetError());
    fonts_[key] = nullptr;
    return nullptr;
  }
  // No second copy is opened when the main face is already the fallback file.
  TTF_Font* fallback = fallbackPath.empty() || fallbackPath == mainPath ? nullptr : TTF_OpenFont(fallbackPath.c_str(), pixelSize);
  std::string emojiPath = FindFile("Fonts/NotoColorEmoji");
  TTF_Font* emoji = emojiPath.empty() ? nullptr : TTF_OpenFont(emojiPath.c_str(), pixelSize);
  auto font = std::make_unique<SdlFont>(main, fallback, emoji, pixelSize);
  Font* raw = font.get();
  fonts_[key] = std::move(font);
  return raw;
}

}  // namespace engine
