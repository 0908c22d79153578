/*
 * Collects stateless helpers for time texts, random numbers, picture loading and node changes. The
 * time functions work on whole seconds and share the small formatters below. The picture loaders
 * differ only in the folder prefix they put before the name. Clock, random source, resources and
 * URL opener come from shared services, so results depend on what those hold.
 */
#include "core/CommonUtil.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "core/PlatformServices.h"
#include "core/ResourceManager.h"
#include "engine/render/Graphic.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/services/RandomSource.h"
#include "engine/services/UrlOpener.h"
#include "engine/services/WallClock.h"

namespace pellumo {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

std::string TwoDigits(int64_t value) {
  // Fits any int64_t: at most 20 characters with the sign, plus the terminator.
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%02" PRId64, value);
  return buffer;
}

// Hours are not wrapped at 24: 90061 gives "25:01:01".
std::string HoursMinutesSeconds(int64_t t) {
  return TwoDigits(t / 3600) + ":" + TwoDigits(t % 3600 / 60) + ":" + TwoDigits(t % 60);
}

// Integer division rounding towards negative infinity.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

// Returns local wall-clock seconds, not UTC: the offset is added before rounding. Rounding goes to
// the nearest second and a tie goes to the even one, so 10.5 gives 10 and 11.5 gives 12.
int64_t CommonUtil::GetTimeStamp() {
  using namespace std::chrono;
  const engine::WallClock& clock = engine::WallClock::Default();
  const auto now = clock.Now();
  const int64_t localMicros =
      duration_cast<microseconds>(now.time_since_epoch()).count() + clock.UtcOffset(now).count() * 1'000'000;
  // Rounding down keeps the rest non-negative even for times before 1970, which the tie test below
  // relies on.
  int64_t seconds = FloorDiv(localMicros, 1'000'000);
  const int64_t rest = localMicros - seconds * 1'000'000;  // 0 to 999999
  if (rest > 500'000 || (rest == 500'000 && seconds % 2 != 0)) ++seconds;
  return seconds;
}

CommonUtil::DateTime CommonUtil::GetDateTime(int64_t t) {
  using namespace std::chrono;
  // Uses a fixed shift of eight hours, whatever the device's zone: t = 0 gives 1970-01-01
  // 08:00:00.
  const int64_t total = t + 8 * 3600;
  // Floor division keeps the time of day in range for negative totals: -1200 is day -1 with 85200
  // seconds, which is 23:40:00 on 1969-12-31.
  const int64_t days = FloorDiv(total, kSecondsPerDay);
  const int64_t secondsOfDay = total - days * kSecondsPerDay;
  const year_month_day date{sys_days{std::chrono::days{days}}};
  DateTime dt;
  dt.year = static_cast<int>(date.year());
  dt.month = static_cast<int>(static_cast<unsigned>(date.month()));
  dt.day = static_cast<int>(static_cast<unsigned>(date.day()));
  dt.hour = static_cast<int>(secondsOfDay / 3600);
  dt.minute = static_cast<int>(secondsOfDay % 3600 / 60);
  dt.second = static_cast<int>(secondsOfDay % 60);
  return dt;
}

std::string CommonUtil::GetYMDTime(int64_t t) {
  const DateTime dt = GetDateTime(t);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d.%02d.%02d", dt.year, dt.month, dt.day);
  return buffer;
}

// Whole hours are dropped, not carried into the minutes: 3725 gives "02:05".
std::string CommonUtil::GetMSTime(int64_t t) {
  if (t < 0) t = 0;
  return TwoDigits(t % 3600 / 60) + ":" + TwoDigits(t % 60);
}

std::string CommonUtil::GetHMSTime(int64_t t) {
  if (t < 0) t = 0;
  return HoursMinutesSeconds(t);
}

std::string CommonUtil::GetDollarWinCD(int64_t t) {
  if (t < 0) t = 0;
  std::string text = "Drawing in: ";
  // The day part appears only above one full day: 86400 gives "24:00:00", while 90061 gives
  // "1:01:01:01".
  if (t > kSecondsPerDay) {
    text += std::to_string(t / kSecondsPerDay) + ":";
    t %= kSecondsPerDay;
  }
  return text + HoursMinutesSeconds(t);
}

int CommonUtil::GetRandomNum(int min, int max, bool inclusiveMax) {
  engine::RandomSource& random = engine::RandomSource::Default();
  // The flag decides whether max itself can be drawn.
  return inclusiveMax ? random.IntInclusive(min, max) : random.Int(min, max);
}

float CommonUtil::GetRandomNum(float min, float max) { return engine::RandomSource::Default().Float(min, max); }

void CommonUtil::SetTextWithEllipsis(engine::Text* textComponent, const std::string& value) {
  if (textComponent) textComponent->SetTextWithEllipsis(value);
}

std::shared_ptr<engine::Sprite> CommonUtil::LoadImage(const std::string& name) {
  return ResourceManager::Instance().GetResource<engine::Sprite>("Texture/" + name);
}

std::shared_ptr<engine::Sprite> CommonUtil::LoadSprite(const std::string& name) { return LoadImage(name); }

std::shared_ptr<engine::Texture> CommonUtil::LoadTextue(const std::string& name) {
  auto sprite = LoadImage(name);
  // A sprite that was not found gives null instead of being dereferenced.
  return sprite ? sprite->texture : nullptr;
}

std::shared_ptr<engine::Sprite> CommonUtil::LoadTopicImage(const std::string& name) {
  return ResourceManager::Instance().GetResource<engine::Sprite>("Topic/" + name);
}

std::shared_ptr<engine::Sprite> CommonUtil::LoadTeaserImage(const std::string& name) {
  return ResourceManager::Instance().GetResource<engine::Sprite>("Teaser/" + name);
}

void CommonUtil::SetGray(engine::Node* obj, bool isGray, bool /*enabled*/) {
  if (!obj) return;
  // The grey look is the engine's grey variant of each graphic (made once per picture and kept),
  // so there is nothing to create here.
  std::vector<engine::Graphic*> graphics;
  obj->GetComponentsInChildren(graphics);
  for (engine::Graphic* g : graphics) g->SetGray(isGray);
}

void CommonUtil::SetGray(engine::Component* obj, bool isGray, bool enabled) {
  if (!obj) return;
  // An Image keeps its enabled state whatever the argument says; other components take it. The
  // node overload then greys the graphics and ignores `enabled`.
  if (dynamic_cast<engine::Image*>(obj) == nullptr) obj->SetEnabled(enabled);
  SetGray(obj->node(), isGray, enabled);
}

void CommonUtil::RemoveAllChildren(engine::Node* transform, bool isDestroy) {
  if (!transform) return;
  // Walks from the last child down, so the remaining indexes stay valid even if destroying a child
  // shortens the list. The test before the decrement also ends the unsigned loop at zero and skips
  // an empty node.
  for (size_t i = transform->childCount(); i-- > 0;) {
    engine::Node* child = transform->child(i);
    if (isDestroy) {
      child->Destroy();
    } else {
      // Hidden children stay attached and still count in childCount.
      child->SetActive(false);
    }
  }
}

void CommonUtil::OpenURL(const std::string& url) { PlatformServices::Get().Urls().Open(url); }

}  // namespace pellumo
