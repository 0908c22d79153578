#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RenderDevice;
class FontLibrary;
class DecodePool;
struct Bitmap;
struct Sprite;

// Finds the game's packaged resources by path ("Texture/icon_coin", "Sound/bg", "Config/level",
// "templates/UI/MainPanel") in an ordered list of root folders: the build's generated resources
// first, then the source tree's resources. Sprites are decoded once and kept for the run; a
// missing sprite is remembered as missing, so asking again costs nothing. An installed copy has
// one root, its share/pellumo/resources.
//
// Pictures a screen will need may be prefetched: decoded on worker threads while the main thread
// does other work (the start-up requests), so asking for one then only makes its texture.
class Resources {
 public:
  explicit Resources(std::vector<std::filesystem::path> roots);
  ~Resources();

  // The default roots: $PELLUMO_RESOURCES (':'-separated) if set; else, for an installed copy,
  // <program folder>/../share/pellumo/resources; else the build's and the source tree's folders.
  static std::vector<std::filesystem::path> DefaultRoots();

  const std::vector<std::filesystem::path>& roots() const { return roots_; }
  // The first existing file for `path` with one of `extensions` (each with its dot; an empty
  // extension tries the path as it is).
  std::optional<std::filesystem::path> Find(std::string_view path,
                                            std::initializer_list<std::string_view> extensions) const;

  void SetDevice(RenderDevice* device) { device_ = device; }
  RenderDevice* device() const { return device_; }
  void SetFonts(FontLibrary* fonts) { fonts_ = fonts; }
  FontLibrary* fonts() const { return fonts_; }

  // The sprite at `path` ("Texture/btn_green"; .png or .jpg), or null when there is none. A
  // "<name>.sprite.json" beside the picture may give nine-slice borders: {"border":[l,b,r,t]}.
  std::shared_ptr<Sprite> GetSprite(std::string_view path);
  // The same picture in grey (luminance), made on first request.
  std::shared_ptr<Sprite> GetGraySprite(const std::shared_ptr<Sprite>& sprite);
  // Starts decoding the pictures at `paths` on worker threads (those already cached or asked for
  // are skipped). A GetSprite of one of them waits for its decode instead of decoding again, and
  // gives the same sprite a direct load would, a missing picture included.
  void Prefetch(const std::vector<std::string>& paths);
  // Makes the sprites of the prefetched pictures decoded so far (on the main thread: textures are
  // made there), so no decoded pixels stay held beside their textures. The engine calls it every
  // frame; it never waits.
  void AdoptPrefetched();
  // Pictures asked for by Prefetch whose sprites are not made yet.
  size_t prefetchPending() const { return prefetched_.size(); }

  // Registers a sprite made at run time (downloaded avatars, writable textures) under a name.
  void PutSprite(std::string path, std::shared_ptr<Sprite> sprite);
  // Drops cached sprites that nothing else holds.
  size_t ReleaseUnused();
  size_t cachedSpriteCount() const { return sprites_.size(); }
  // Every cached sprite (misses left out), by its path.
  std::vector<std::pair<std::string, std::shared_ptr<Sprite>>> CachedSprites() const;

 private:
  // What a decode of a picture found: no file (`file` empty), a file that did not decode
  // (`error`), or its pixels.
  struct Decoded;
  struct PrefetchJob;
  static Decoded Decode(const Resources& self, const std::string& path);
  // The sprite of a decode, as GetSprite caches it (null when missing or undecodable).
  std::shared_ptr<Sprite> MakeSprite(const std::string& path, Decoded& decoded);

  std::vector<std::filesystem::path> roots_;
  RenderDevice* device_ = nullptr;
  FontLibrary* fonts_ = nullptr;
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
  std::map<const Sprite*, std::shared_ptr<Sprite>> grays_;
  std::map<std::string, std::shared_ptr<PrefetchJob>, std::less<>> prefetched_;
  // Last: its threads stop before the rest they may read (the roots) goes.
  std::unique_ptr<DecodePool> pool_;
};

}  // namespace engine
