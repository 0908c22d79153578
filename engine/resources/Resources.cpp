/*
 * Looks up pictures by path in the root folders and keeps one sprite per path, made in two steps:
 * a decode that may run on a worker thread, and the making of the sprite and its texture, done by
 * the caller of GetSprite or AdoptPrefetched. A prefetched picture waits in prefetched_ until one
 * of those two turns it into an entry of sprites_. The sprite maps are unlocked, so their users
 * must stay on one thread; workers only read the roots and write their own job. Grey copies are
 * decoded afresh from the picture's file.
 */
#include "engine/resources/Resources.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/base/ProgramDir.h"
#include "engine/platform/Bitmap.h"
#include "engine/platform/RenderDevice.h"
#include "engine/platform/Texture.h"
#include "engine/resources/DecodePool.h"

#ifndef PELLUMO_DEFAULT_RESOURCE_DIRS
#define PELLUMO_DEFAULT_RESOURCE_DIRS "resources"
#endif
#ifndef PELLUMO_INSTALLED_RESOURCE_DIR
#define PELLUMO_INSTALLED_RESOURCE_DIR "../share/pellumo/resources"
#endif

namespace engine {

namespace {
// Empty parts are skipped, so "a::b:" gives a and b.
std::vector<std::filesystem::path> SplitRoots(const std::string& list) {
  std::vector<std::filesystem::path> roots;
  size_t start = 0;
  while (start <= list.size()) {
    size_t colon = list.find(':', start);
    std::string part = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!part.empty()) roots.emplace_back(part);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return roots;
}
}  // namespace

Resources::Resources(std::vector<std::filesystem::path> roots) : roots_(std::move(roots)) {}

std::vector<std::filesystem::path> Resources::DefaultRoots() {
  // A variable set to an empty string counts as unset.
  if (const char* env = std::getenv("PELLUMO_RESOURCES"); env && *env) return SplitRoots(env);
  // An installed copy has everything in one folder beside it; the build folder's and the
  // source tree's folders are only for a program run from where it was built.
  if (auto installed = InstalledBeside(PELLUMO_INSTALLED_RESOURCE_DIR)) return {*installed};
  return SplitRoots(PELLUMO_DEFAULT_RESOURCE_DIRS);
}

std::optional<std::filesystem::path> Resources::Find(std::string_view path,
                                                      std::initializer_list<std::string_view> extensions) const {
  std::error_code ec;
  // Roots are the outer loop, so a .jpg in an earlier root wins over a .png in a later one. The
  // error code keeps a failed check from throwing; it counts as no file.
  for (const auto& root : roots_) {
    for (std::string_view ext : extensions) {
      std::filesystem::path candidate = root / (std::string(path) + std::string(ext));
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
  }
  return std::nullopt;
}

struct Resources::Decoded {
  std::optional<std::filesystem::path> file;
  Bitmap bitmap;
  std::string error;
};

// A prefetched picture's decode, run once: by a worker, or by the main thread when it asks for
// the picture before a worker started on it (it waits when one is at it).
struct Resources::PrefetchJob {
  std::once_flag once;
  // Set after `decoded` is filled, so AdoptPrefetched may read the result once it sees true,
  // without waiting on the once flag.
  std::atomic<bool> done{false};
  Decoded decoded;

  void Run(const Resources& self, const std::string& path) {
    std::call_once(once, [&] {
      decoded = Decode(self, path);
      done = true;
    });
  }
};

// Defined here, where DecodePool and PrefetchJob are complete types, as destroying pool_ requires.
Resources::~Resources() = default;

// Runs on workers as well, so it only reads `self` through Find and leaves logging and textures to
// MakeSprite.
Resources::Decoded Resources::Decode(const Resources& self, const std::string& path) {
  Decoded d;
  d.file = self.Find(path, {".png", ".jpg", ".jpeg"});
  if (!d.file) return d;
  auto bitmap = DecodeImageFile(*d.file);
  if (bitmap) {
    d.bitmap = std::move(bitmap).value();
  } else {
    d.error = bitmap.error().message;
  }
  return d;
}

std::shared_ptr<Sprite> Resources::MakeSprite(const std::string& path, Decoded& decoded) {
  if (!decoded.file) return nullptr;
  if (!decoded.error.empty()) {
    Log::Error("cannot load picture " + path + ": " + decoded.error);
    return nullptr;
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->name = path;
  sprite->sourcePath = decoded.file->string();
  sprite->rect = {0, 0, static_cast<float>(decoded.bitmap.width), static_cast<float>(decoded.bitmap.height)};
  if (device_) sprite->texture = device_->CreateTexture(decoded.bitmap);
  // The pixels live on in the texture only.
  decoded.bitmap = Bitmap();
  // Nine-slice borders from "<name>.sprite.json" next to the picture.
  std::filesystem::path meta = *decoded.file;
  meta.replace_extension(".sprite.json");
  if (std::ifstream in(meta); in) {
    // With exceptions off, malformed JSON gives a discarded value, which is no object and ends in
    // the warning below.
    auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_object() && json.contains("border") && json["border"].is_array() && json["border"].size() == 4) {
      auto& b = json["border"];
      sprite->borderLeft = b[0].get<float>();
      sprite->borderBottom = b[1].get<float>();
      sprite->borderRight = b[2].get<float>();
      sprite->borderTop = b[3].get<float>();
    } else {
      Log::Warning("ignoring " + meta.string() + ": expected {\"border\": [left, bottom, right, top]}");
    }
  }
  return sprite;
}

std::shared_ptr<Sprite> Resources::GetSprite(std::string_view path) {
  if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
  const std::string key(path);
  Decoded decoded;
  if (auto it = prefetched_.find(path); it != prefetched_.end()) {
    // Returns at once if the decode is done, waits if a worker is running it, and otherwise
    // decodes here. The queued job shares ownership, so it may still run after the erase and finds
    // the once flag already set.
    it->second->Run(*this, key);
    decoded = std::move(it->second->decoded);
    prefetched_.erase(it);
    if (prefetched_.empty()) pool_.reset();  // no idle threads kept for the rest of the run
  } else {
    decoded = Decode(*this, key);
  }
  auto sprite = MakeSprite(key, decoded);
  // A null is stored too, so a failed picture is neither decoded nor logged again.
  sprites_.emplace(key, sprite);
  return sprite;
}

void Resources::Prefetch(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (path.empty() || sprites_.count(path) || prefetched_.count(path)) continue;
    if (!pool_) pool_ = std::make_unique<DecodePool>(DecodePool::DefaultThreads());
    auto job = std::make_shared<PrefetchJob>();
    prefetched_.emplace(path, job);
    pool_->Post([this, job, path] { job->Run(*this, path); });
  }
}

void Resources::AdoptPrefetched() {
  for (auto it = prefetched_.begin(); it != prefetched_.end();) {
    if (!it->second->done) {
      ++it;
      continue;
    }
    // emplace keeps a sprite that PutSprite registered under this path in the meantime.
    sprites_.emplace(it->first, MakeSprite(it->first, it->second->decoded));
    it = prefetched_.erase(it);
  }
  if (prefetched_.empty()) pool_.reset();
}

std::shared_ptr<Sprite> Resources::GetGraySprite(const std::shared_ptr<Sprite>& sprite) {
  if (!sprite) return nullptr;
  if (auto it = grays_.find(sprite.get()); it != grays_.end()) return it->second;
  // The copy keeps the rect, the borders and the colour texture; the texture is replaced only when
  // the source file decodes and a device is set.
  auto gray = std::make_shared<Sprite>(*sprite);
  gray->name = sprite->name + "#gray";
  if (!sprite->sourcePath.empty()) {
    if (auto bitmap = DecodeImageFile(sprite->sourcePath); bitmap && device_) {
      gray->texture = device_->CreateTexture(bitmap.value().Grayscale());
    }
  }
  grays_.emplace(sprite.get(), gray);
  return gray;
}

std::vector<std::pair<std::string, std::shared_ptr<Sprite>>> Resources::CachedSprites() const {
  std::vector<std::pair<std::string, std::shared_ptr<Sprite>>> out;
  for (const auto& [path, sprite] : sprites_)
    if (sprite) out.emplace_back(path, sprite);
  return out;
}

void Resources::PutSprite(std::string path, std::shared_ptr<Sprite> sprite) { sprites_[std::move(path)] = std::move(sprite); }

size_t Resources::ReleaseUnused() {
  size_t released = 0;
  // Grey copies go first, so a coloured picture whose copy was just dropped can go in the same
  // call. A count of 1 means only the map holds it.
  for (auto it = grays_.begin(); it != grays_.end();) {
    if (it->second.use_count() == 1) {
      it = grays_.erase(it);
      ++released;
    } else {
      ++it;
    }
  }
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    // Keep remembered misses (null) so a missing picture is not searched for again.
    if (it->second && it->second.use_count() == 1 && !grays_.count(it->second.get())) {
      it = sprites_.erase(it);
      ++released;
    } else {
      ++it;
    }
  }
  return released;
}

}  // namespace engine
