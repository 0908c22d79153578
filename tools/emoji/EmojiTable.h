#pragma once
// The emoji picture lists: text files of rows "name<TAB>codepoints<TAB>what", where codepoints are
// uppercase hexadecimal code points separated by single spaces (for example "1F1EB 1F1F7" for a
// flag) and "what" says what the picture shows. Lines starting with '#' and blank lines are
// ignored. Names are lower-case letters, digits and '_' and become the PNG file names.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellumo::tools {

struct EmojiRow {
  std::string name;
  std::u32string codepoints;
  std::string what;
  int line = 0;  // line number in its file, for messages
};

struct EmojiTable {
  std::vector<EmojiRow> rows;
  std::string error;  // empty when the whole text parsed; names the line at fault otherwise
  bool ok() const { return error.empty(); }

  // Parses the text of one list. `source` names the file in messages.
  static EmojiTable Parse(std::string_view text, std::string_view source);
};

}  // namespace pellumo::tools
