/*
 * Turns the text of an emoji list into rows and stops at the first line that breaks the format.
 * Parse cuts the text into lines, splits each at its tabs and passes the first two fields to the
 * name and code point checks, while the third is taken as it stands. On a fault the rows read
 * before it stay in the returned table beside the error, so a caller tests ok() before using them.
 */
#include "tools/emoji/EmojiTable.h"

#include <set>

namespace pellumo::tools {
namespace {

// Two tabs in a row yield an empty part between them, and a line without tabs yields one part. The
// parts are views into the line, valid only while its text lives.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return parts;
}

bool ValidName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// Parses "1F1EB 1F1F7": uppercase hexadecimal separated by single spaces.
bool ParseCodepoints(std::string_view text, std::u32string& out) {
  if (text.empty()) return false;
  std::size_t i = 0;
  while (i < text.size()) {
    uint32_t value = 0;
    std::size_t digits = 0;
    while (i < text.size() && text[i] != ' ') {
      const char c = text[i];
      uint32_t d;
      if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
      else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
      else return false;
      value = value * 16 + d;
      // The seventh digit is refused while value still fits in 28 bits, so the 32-bit sum cannot
      // wrap ahead of the range check.
      if (++digits > 6) return false;
      ++i;
    }
    // Zero digits here means a leading space or two spaces in a row.
    if (digits == 0 || value > 0x10FFFF) return false;
    out.push_back(static_cast<char32_t>(value));
    if (i < text.size()) {
      ++i;  // the space
      if (i == text.size()) return false;  // trailing space
    }
  }
  return true;
}

}  // namespace

EmojiTable EmojiTable::Parse(std::string_view text, std::string_view source) {
  EmojiTable table;
  std::set<std::string, std::less<>> names;
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') {
      if (end == text.size()) break;
      continue;
    }
    const std::string where = std::string(source) + ":" + std::to_string(lineNo) + ": ";
    const auto parts = SplitTabs(line);
    if (parts.size() != 3) {
      table.error = where + "expected name<TAB>codepoints<TAB>what";
      return table;
    }
    EmojiRow row;
    row.name = std::string(parts[0]);
    row.what = std::string(parts[2]);
    row.line = lineNo;
    if (!ValidName(row.name)) {
      table.error = where + "name \"" + row.name + "\" must be lower-case letters, digits and _";
      return table;
    }
    if (!ParseCodepoints(parts[1], row.codepoints)) {
      table.error = where + "codepoints \"" + std::string(parts[1]) +
                    "\" must be uppercase hexadecimal separated by single spaces";
      return table;
    }
    // The set lives for one call, so it catches repeats within this list only.
    if (!names.insert(row.name).second) {
      table.error = where + "name \"" + row.name + "\" is listed twice";
      return table;
    }
    table.rows.push_back(std::move(row));
    if (end == text.size()) break;
  }
  return table;
}

}  // namespace pellumo::tools
