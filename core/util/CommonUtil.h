#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "core/util/EnumText.h"
#include "engine/routine/Routine.h"

namespace engine {
struct WaitForSeconds;
class Component;
class Image;
class Node;
class Text;
class Texture;
struct Sprite;
}  // namespace engine

namespace pellumo {

// Small shared operations: the game clock and its texts, display texts of enumerations,
// random numbers, text and picture helpers.
class CommonUtil {
 public:
  // A calendar date and time of day, as GetDateTime gives it.
  struct DateTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const DateTime&) const = default;
  };

  // ---- Game clock ----
  // Whole seconds from 1970-01-01 00:00:00 to the device's local wall-clock time, both read as
  // wall-clock values (so the local UTC offset is included), rounded to the nearest second with
  // halves to even. Every time stamp the game stores or sends is on this clock.
  static int64_t GetTimeStamp();
  // 1970-01-01 08:00:00 plus `t` seconds. The eight hours are part of the game's clock
  // convention: dates of stamps near midnight fall on the next day.
  static DateTime GetDateTime(int64_t t);
  // GetDateTime(t) as "yyyy.MM.dd".
  static std::string GetYMDTime(int64_t t);

  // ---- Durations (seconds; negative counts as 0; every number has at least two digits) ----
  // Minutes and seconds within the hour, "mm:ss" (whole hours are dropped).
  static std::string GetMSTime(int64_t t);
  // "hh:mm:ss", hours unbounded.
  static std::string GetHMSTime(int64_t t);
  // "Drawing in: " then, above one day (86400 s exactly is still "24:00:00"), the whole days
  // and ":" before hh:mm:ss of the rest.
  static std::string GetDollarWinCD(int64_t t);

  // ---- Enumerations ----
  // The member's display text, or its name when it has none (see core/util/EnumText.h). A value
  // that is no member of the table is written as its number.
  template <typename E>
  static std::string ToDescription(E en);

  // ---- Random numbers (engine::RandomSource::Default) ----
  // Uniform in [min, max), or [min, max] when `inclusiveMax`; `min` for an empty range.
  static int GetRandomNum(int min, int max, bool inclusiveMax);
  // Uniform in [min, max].
  static float GetRandomNum(float min, float max);

  // ---- Texts ----
  // Lays `value` out in the component's rectangle with its own font settings; when fewer
  // characters fit than `value` has, shows the first (fitting - 3) followed by "…" (U+2026).
  static void SetTextWithEllipsis(engine::Text* textComponent, const std::string& value);
  // Rolls the number shown by `text` from `from` to `to` over `time` seconds of game time (0:
  // half a second for a rise below 10, else one second), a step per frame. On the way |value| is
  // shown rounded, with 0 shown as nothing; at the end |to|. The roll runs on Main and skips a
  // text that is destroyed meanwhile; the handle stops it early.
  static engine::RoutineHandle RollNumTextAni(engine::Text* text, int64_t from, int64_t to, float time = 0);

  // ---- Pictures ("Texture/", "Topic/" and "Teaser/" + name; null when missing) ----
  static std::shared_ptr<engine::Sprite> LoadImage(const std::string& name);
  static std::shared_ptr<engine::Sprite> LoadSprite(const std::string& name);
  static std::shared_ptr<engine::Texture> LoadTextue(const std::string& name);
  static std::shared_ptr<engine::Sprite> LoadTopicImage(const std::string& name);
  static std::shared_ptr<engine::Sprite> LoadTeaserImage(const std::string& name);

  // Downloads the picture at `url` and shows it on `image` at `width` x `height` pixels:
  //   no answer            logs "LoadImage error>>>>>>" and the error, the image is unchanged;
  //   status other than 200  the default player icon;
  //   otherwise            decoded at that size, shown 0.01 s later with the image sized to it,
  //                        and 0.01 s after that the pictures nothing uses are released.
  // Runs on Main across frames; an image destroyed meanwhile is left alone.
  static engine::RoutineHandle LoadImage(const std::string& url, engine::Image* image, int width, int height);
  // A player's avatar: an empty address shows the default icon; a name without a scheme is a
  // picture of the game's own ("robot_1"; the default icon when there is none); addresses of the
  // game's own avatars ("player_avatar") load at 60 x 60, others (social pictures) at 50 x 50.
  static void LoadAvatar(const std::string& avatar, engine::Image* avatarImg);

  // ---- Waits ----
  // One shared wait object per distinct number of seconds, made on first request.
  static const engine::WaitForSeconds& WaitForSeconds(float seconds);

  // ---- Scene helpers ----
  // Gives `obj`'s graphic and every active graphic below it the grey look when `isGray`, the
  // normal look otherwise.
  static void SetGray(engine::Node* obj, bool isGray, bool enabled);
  // The same for a component's node; a component that is not an image also has its enabled
  // flag set to `enabled` (a greyed button stops reacting).
  static void SetGray(engine::Component* obj, bool isGray, bool enabled);
  // From the last child to the first: destroys each child when `isDestroy`, else hides it.
  static void RemoveAllChildren(engine::Node* transform, bool isDestroy);
  // Opens a web or mail address with the platform's opener (http, https and mailto only).
  static void OpenURL(const std::string& url);
  // Desktop windows have no notch.
  static bool IsNotchScreen() { return false; }
};

template <typename E>
std::string CommonUtil::ToDescription(E en) {
  static_assert(HasEnumTexts<E> || HasDisplayTextFunction<E>,
                "CommonUtil::ToDescription: declare a constexpr EnumTexts(E) table beside the enumeration "
                "(core/util/EnumText.h) or a DisplayText(E) function");
  if constexpr (HasEnumTexts<E>) {
    if (const EnumText<E>* row = FindEnumText(en))
      return std::string(row->displayText.empty() ? row->name : row->displayText);
    return std::to_string(static_cast<std::underlying_type_t<E>>(en));
  } else {
    return std::string(DisplayText(en));
  }
}

}  // namespace pellumo
