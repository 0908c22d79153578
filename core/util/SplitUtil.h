#pragma once

namespace pellumo {

// The separators of the game's joined texts (lists in server fields and local tables).
struct SplitUtil {
  static constexpr const char* SPLIT_1 = "-";
  static constexpr const char* SPLIT_2 = ",";
  static constexpr const char* SPLIT_3 = ";";
  static constexpr const char* SPLIT_4 = ":";
  static constexpr const char* SPLIT_5 = "|";
  static constexpr const char* SPLIT_6 = "#";
  static constexpr const char* SPLIT_7 = "/";
  static constexpr const char* SPLIT_UNDERLINE = "_";
};

}  // namespace pellumo
