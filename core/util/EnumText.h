#pragma once
// Display texts of enumerations. An enumeration that travels as text (server paths, analytics
// names, ad placements) declares one constexpr table beside itself, in its own namespace, so
// argument-dependent lookup finds it:
//
//   enum class AdType { rewarded_video, exitslots_int };
//   constexpr auto EnumTexts(AdType) {
//     return std::array{PELLUMO_ENUM_TEXT(AdType, rewarded_video, "reward"),
//                       PELLUMO_ENUM_NAME(AdType, exitslots_int)};
//   }
//
// A member with a display text is sent as that text; a member without one by its name
// (CommonUtil::ToDescription). The table also answers the reverse questions (from a name or a
// text back to the member).

#include <optional>
#include <string_view>
#include <type_traits>

namespace pellumo {

template <typename E>
struct EnumText {
  E value;
  std::string_view name;         // the member's name as written in code
  std::string_view displayText;  // empty when the member has none
};

#define PELLUMO_ENUM_TEXT(Enum, member, text) ::pellumo::EnumText<Enum>{Enum::member, #member, text}
#define PELLUMO_ENUM_NAME(Enum, member) ::pellumo::EnumText<Enum>{Enum::member, #member, {}}

// True for an enumeration with a table (found by argument-dependent lookup).
template <typename E>
concept HasEnumTexts = std::is_enum_v<E> && requires(E e) { EnumTexts(e).size(); };

// True for an enumeration with a free DisplayText(E) function instead of a table (the wire
// records' enumerations, which cannot depend on this header).
template <typename E>
concept HasDisplayTextFunction = std::is_enum_v<E> && requires(E e) {
  { DisplayText(e) } -> std::convertible_to<std::string_view>;
};

// The table of E, made once at compile time.
template <HasEnumTexts E>
inline constexpr auto kEnumTexts = EnumTexts(E{});

template <HasEnumTexts E>
constexpr const EnumText<E>* FindEnumText(E value) {
  for (const auto& row : kEnumTexts<E>)
    if (row.value == value) return &row;
  return nullptr;
}

// The member named `name`, if any.
template <HasEnumTexts E>
constexpr std::optional<E> EnumFromName(std::string_view name) {
  for (const auto& row : kEnumTexts<E>)
    if (row.name == name) return row.value;
  return std::nullopt;
}

// The member whose text (its display text, or its name when it has none) is `text`, if any.
template <HasEnumTexts E>
constexpr std::optional<E> EnumFromText(std::string_view text) {
  for (const auto& row : kEnumTexts<E>)
    if ((row.displayText.empty() ? row.name : row.displayText) == text) return row.value;
  return std::nullopt;
}

}  // namespace pellumo
