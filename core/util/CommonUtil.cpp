/*
 * Collects helpers for game time and countdown text, random numbers, rolling numbers, pictures and
 * node trees. The time functions work together: GetTimeStamp produces local wall-clock seconds,
 * and GetDateTime adds eight hours before splitting a stamp into date and time. RollNum and
 * FetchImage run on as routines after their starters return, so they hold their targets through
 * handles and look them up again after waiting. Pictures known by name come from ResourceManager,
 * while LoadAvatar chooses between those and a download.
 */
#include "core/util/CommonUtil.h"

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "core/util/Constant.h"
#include "core/boot/Debug.h"
#include "core/boot/Main.h"
#include "core/util/ResourceManager.h"
#include "engine/image/SpriteImage.h"
#include "engine/render/Graphic.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/resources/Resources.h"
#include "engine/routine/AwaitHttp.h"
#include "engine/routine/Wait.h"
#include "engine/scene/Node.h"
#include "engine/services/HttpService.h"
#include "engine/services/RandomSource.h"
#include "engine/services/UrlOpener.h"
#include "engine/services/WallClock.h"

namespace pellumo {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// The buffer has room for any 64-bit value with its sign. Values of 100 and more keep all their
// digits.
std::string TwoDigits(int64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%02" PRId64, value);
  return buffer;
}

// Hours are not wrapped at a day: 90000 gives "25:00:00". Callers raise negative input to 0 first,
// as the remainders would carry the sign.
std::string HoursMinutesSeconds(int64_t t) {
  return TwoDigits(t / 3600) + ":" + TwoDigits(t % 3600 / 60) + ":" + TwoDigits(t % 60);
}

// Routines of CommonUtil run on the root object, which lives for the whole run (or unbound when
// there is none, as in tools).
engine::RoutineHandle StartOnMain(engine::Routine routine) {
  if (Main* main = Main::Instance(); main && main->IsActiveAndEnabled())
    return engine::StartRoutine(main, std::move(routine));
  return engine::StartRoutine(std::move(routine));
}

// "{0:#}": the value rounded to an integer, with 0 written as nothing.
std::string WithoutZero(double value) {
  const long long rounded = std::llround(value);
  return rounded == 0 ? std::string() : std::to_string(rounded);
}

engine::Routine RollNum(engine::Handle<engine::Text> text, int64_t from, int64_t to, float time) {
  // A time of 0 selects the duration from the distance: 5 to 12 takes half a second, 5 to 20 a
  // full one. A falling count has a negative difference and so takes half a second.
  if (time == 0) time = (to - from) < 10 ? 0.5f : 1.0f;
  const double rate = static_cast<double>(to - from) / time;
  double current = static_cast<double>(from);
  double remaining = time;
  const engine::Time& clock = engine::Engine::Get().time();
  while (remaining > 0) {
    // From 0 to 100 in one second, a frame of 0.02 seconds adds 2.
    current += rate * clock.deltaTime;
    engine::Text* shown = text.Get();
    // The text can disappear during any wait, so the handle is resolved every frame and the
    // routine ends with it.
    if (!shown) co_return;
    shown->SetText(WithoutZero(std::fabs(current)));
    co_await engine::WaitForEndOfFrame();
    remaining -= clock.deltaTime;
  }
  // Frame steps rarely land exactly on the target, so the exact value is written last. It also
  // shows "0" for a target of 0, which WithoutZero would leave blank.
  if (engine::Text* shown = text.Get()) shown->SetText(std::to_string(to < 0 ? -to : to));
}

engine::Routine FetchImage(std::string url, engine::Handle<engine::Image> image, int width, int height) {
  engine::HttpClient& http = engine::Engine::Get().System<engine::HttpService>().client();
  const engine::HttpResponse response = co_await http.Get(url);
  if (response.networkError) {
    Debug::Log("LoadImage error>>>>>>" + response.error);
    co_return;
  }
  // An answer other than 200 shows the default icon, whereas a network error or an undecodable
  // picture leaves the current sprite in place.
  if (response.status != 200) {
    if (engine::Image* target = image.Get()) target->SetSprite(CommonUtil::LoadImage(Constant::DEFAULT_PLAYER_ICON));
    co_return;
  }
  auto bitmap = engine::DecodeImage(response.Bytes(), width, height);
  if (!bitmap) {
    Debug::Log("LoadImage error>>>>>>" + bitmap.error().message);
    co_return;
  }
  co_await CommonUtil::WaitForSeconds(0.01f);
  // The handle is resolved only now, because the image may have been destroyed during the download
  // or the wait.
  if (engine::Image* target = image.Get()) {
    target->SetSprite(engine::MakeSprite(url, bitmap.value(), &engine::Engine::Get().device()));
    target->node()->SetSize({static_cast<float>(width), static_cast<float>(height)});
  }
  co_await CommonUtil::WaitForSeconds(0.01f);
  // Runs after the swap, when the replaced picture may have lost its last user.
  engine::Engine::Get().resources().ReleaseUnused();
}

// Integer division rounding towards negative infinity.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

// The UTC offset is part of the result, so this is not Unix time, and it jumps when the device's
// time zone or daylight saving changes.
int64_t CommonUtil::GetTimeStamp() {
  using namespace std::chrono;
  const engine::WallClock& clock = engine::WallClock::Default();
  const auto now = clock.Now();
  const int64_t localMicros =
      duration_cast<microseconds>(now.time_since_epoch()).count() + clock.UtcOffset(now).count() * 1'000'000;
  // Flooring keeps the rest non-negative before 1970 too: -0.3 seconds becomes -1 with a rest of
  // 700000.
  int64_t seconds = FloorDiv(localMicros, 1'000'000);
  const int64_t rest = localMicros - seconds * 1'000'000;  // 0 to 999999
  // Halves go to the even second: 7.5 and 8.5 both become 8, while 8.6 becomes 9.
  if (rest > 500'000 || (rest == 500'000 && seconds % 2 != 0)) ++seconds;
  return seconds;
}

CommonUtil::DateTime CommonUtil::GetDateTime(int64_t t) {
  using namespace std::chrono;
  // The shift moves the day boundary: stamp 0 is 08:00 on 1 January 1970, and 57600 is midnight
  // starting 2 January.
  const int64_t total = t + 8 * 3600;
  // Flooring keeps secondsOfDay between 0 and 86399 for negative stamps as well.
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

// Whole hours are dropped, so 3725 gives "02:05".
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
  // Exactly one day still prints as "24:00:00"; 90061 prints as "1:01:01:01".
  if (t > kSecondsPerDay) {
    text += std::to_string(t / kSecondsPerDay) + ":";
    t %= kSecondsPerDay;
  }
  return text + HoursMinutesSeconds(t);
}

int CommonUtil::GetRandomNum(int min, int max, bool inclusiveMax) {
  engine::RandomSource& random = engine::RandomSource::Default();
  return inclusiveMax ? random.IntInclusive(min, max) : random.Int(min, max);
}

float CommonUtil::GetRandomNum(float min, float max) { return engine::RandomSource::Default().Float(min, max); }

void CommonUtil::SetTextWithEllipsis(engine::Text* textComponent, const std::string& value) {
  if (textComponent) textComponent->SetTextWithEllipsis(value);
}

// The routine is given a handle made from the pointer, so the text need not outlive the animation.
// A null text returns an empty handle and starts nothing.
engine::RoutineHandle CommonUtil::RollNumTextAni(engine::Text* text, int64_t from, int64_t to, float time) {
  if (!text) return {};
  return StartOnMain(RollNum(text, from, to, time));
}

engine::RoutineHandle CommonUtil::LoadImage(const std::string& url, engine::Image* image, int width, int height) {
  return StartOnMain(FetchImage(url, image, width, height));
}

// The reference picks the path: empty shows the default icon, a name without a scheme is looked up
// among the packaged textures, and a full address is downloaded. Only the download finishes after
// this call returns, leaving the old sprite visible until then.
void CommonUtil::LoadAvatar(const std::string& avatar, engine::Image* avatarImg) {
  if (!avatarImg) return;
  if (avatar.empty()) {
    avatarImg->SetSprite(LoadImage(Constant::DEFAULT_PLAYER_ICON));
    return;
  }
  // A reference without a scheme names one of the game's own pictures (the battle's robots).
  if (avatar.find("://") == std::string::npos) {
    auto builtIn = LoadImage(avatar);
    avatarImg->SetSprite(builtIn ? builtIn : LoadImage(Constant::DEFAULT_PLAYER_ICON));
    return;
  }
  // The size serves as both the decoding size and the node's final width and height, so a
  // downloaded avatar resizes its node.
  const int size = avatar.find(Constant::CDN_ICON_URL) != std::string::npos ? 60 : 50;
  LoadImage(avatar, avatarImg, size, size);
}

// Each distinct duration gets one entry that stays until the program ends, so computed,
// ever-changing durations would grow the map. References remain valid as entries are added,
// because std::map does not move its elements.
const engine::WaitForSeconds& CommonUtil::WaitForSeconds(float seconds) {
  static std::map<float, engine::WaitForSeconds> waits;
  return waits.try_emplace(seconds, seconds).first->second;
}

std::shared_ptr<engine::Sprite> CommonUtil::LoadImage(const std::string& name) {
  return ResourceManager::Instance().GetResource<engine::Sprite>("Texture/" + name);
}

std::shared_ptr<engine::Sprite> CommonUtil::LoadSprite(const std::string& name) { return LoadImage(name); }

// The texture belongs to the sprite and is shared with it, not copied. An unknown name gives null.
std::shared_ptr<engine::Texture> CommonUtil::LoadTextue(const std::string& name) {
  auto sprite = LoadImage(name);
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
  // An Image stays enabled so that its grey picture remains visible; other components take the
  // enabled argument.
  if (dynamic_cast<engine::Image*>(obj) == nullptr) obj->SetEnabled(enabled);
  SetGray(obj->node(), isGray, enabled);
}

void CommonUtil::RemoveAllChildren(engine::Node* transform, bool isDestroy) {
  if (!transform) return;
  // Counting down means that a child leaving the list does not shift those still to be visited,
  // whether or not Destroy detaches it at once.
  for (size_t i = transform->childCount(); i-- > 0;) {
    engine::Node* child = transform->child(i);
    if (isDestroy) {
      child->Destroy();
    } else {
      child->SetActive(false);
    }
  }
}

void CommonUtil::OpenURL(const std::string& url) { engine::Engine::Get().System<engine::UrlOpener>().Open(url); }

}  // namespace pellumo
