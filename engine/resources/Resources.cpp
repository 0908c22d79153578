#include "engine/resources/Resources.h"

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/base/ProgramDir.h"
#include "engine/platform/Bitmap.h"
#include "engine/platform/RenderDevice.h"
#include "engine/platform/Texture.h"

#ifndef PELLUMO_DEFAULT_RESOURCE_DIRS
#define PELLUMO_DEFAULT_RESOURCE_DIRS "resources"
#endif
#ifndef PELLUMO_INSTALLED_RESOURCE_DIR
#define PELLUMO_INSTALLED_RESOURCE_DIR "../share/pellumo/resources"
#endif

namespace engine {

namespace {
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
  if (const char* env = std::getenv("PELLUMO_RESOURCES"); env && *env) return SplitRoots(env);
  // An installed copy has everything in one folder beside it; the build folder's and the
  // source tree's folders are only for a program run from where it was built.
  if (auto installed = InstalledBeside(PELLUMO_INSTALLED_RESOURCE_DIR)) return {*installed};
  return SplitRoots(PELLUMO_DEFAULT_RESOURCE_DIRS);
}

std::optional<std::filesystem::path> Resources::Find(std::string_view path,
                                                      std::initializer_list<std::string_view> extensions) const {
  std::error_code ec;
  for (const auto& root : roots_) {
    for (std::string_view ext : extensions) {
      std::filesystem::path candidate = root / (std::string(path) + std::string(ext));
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
  }
  return std::nullopt;
}

std::shared_ptr<Sprite> Resources::GetSprite(std::string_view path) {
  if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
  std::shared_ptr<Sprite> sprite;
  if (auto file = Find(path, {".png", ".jpg", ".jpeg"})) {
    auto bitmap = DecodeImageFile(*file);
    if (!bitmap) {
      Log::Error("cannot load picture " + std::string(path) + ": " + bitmap.error().message);
    } else {
      sprite = std::make_shared<Sprite>();
      sprite->name = std::string(path);
      sprite->sourcePath = file->string();
      sprite->rect = {0, 0, static_cast<float>(bitmap.value().width), static_cast<float>(bitmap.value().height)};
      if (device_) sprite->texture = device_->CreateTexture(bitmap.value());
      // Nine-slice borders from "<name>.sprite.json" next to the picture.
      std::filesystem::path meta = *file;
      meta.replace_extension(".sprite.json");
      if (std::ifstream in(meta); in) {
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
    }
  }
  sprites_.emplace(std::string(path), sprite);
  return sprite;
}

std::shared_ptr<Sprite> Resources::GetGraySprite(const std::shared_ptr<Sprite>& sprite) {
  if (!sprite) return nullptr;
  if (auto it = grays_.find(sprite.get()); it != grays_.end()) return it->second;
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

void Resources::PutSprite(std::string path, std::shared_ptr<Sprite> sprite) { sprites_[std::move(path)] = std::move(sprite); }

size_t Resources::ReleaseUnused() {
  size_t released = 0;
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
