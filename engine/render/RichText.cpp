/*
 * Turns marked-up source text into runs of one style plus a byte offset for each visible
 * character. Parse walks the source once: at a '<' it asks ReadTag for a known tag, keeps the open
 * tags on a stack and derives the current style from that stack; the rest goes out as text, one
 * character at a time. SourcePrefix uses the offsets recorded on that walk to cut the source
 * without splitting a character or an applied tag.
 */
#include "engine/render/RichText.h"

#include <charconv>

namespace engine {

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

struct Tag {
  enum Kind { kColor, kSize } kind;
  bool closing = false;
  Colorf color;
  int size = 0;
  size_t length = 0;  // bytes from '<' to '>' inclusive
};

// Reads a known tag at the start of `s` (which begins with '<'); false for anything else.
bool ReadTag(std::string_view s, Tag& tag) {
  size_t end = s.find('>');
  if (end == std::string_view::npos) return false;
  std::string_view body = s.substr(1, end - 1);
  tag.length = end + 1;
  if (body == "/color" || body == "/size") {
    tag.closing = true;
    tag.kind = body == "/color" ? Tag::kColor : Tag::kSize;
    return true;
  }
  auto value = [&](std::string_view name) -> std::string_view {
    // At least one character must follow the '=', so "size=" yields an empty value and ReadTag
    // ends up returning false.
    if (body.size() <= name.size() + 1 || body.substr(0, name.size()) != name || body[name.size()] != '=') return {};
    std::string_view v = body.substr(name.size() + 1);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
  };
  if (std::string_view v = value("color"); !v.empty()) {
    if (v.front() != '#' || (v.size() != 7 && v.size() != 9)) return false;
    tag.kind = Tag::kColor;
    return ParseHexColor(std::string(v).c_str(), tag.color);
  }
  if (std::string_view v = value("size"); !v.empty()) {
    int n = 0;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The whole value has to be a number: "12px" stops before the end and an overflowing number
    // sets `ec`, so both are shown as written.
    if (ec != std::errc() || ptr != v.data() + v.size() || n < 1) return false;
    tag.kind = Tag::kSize;
    tag.size = n;
    return true;
  }
  return false;
}

}  // namespace

RichText RichText::Parse(std::string_view source, bool markup) {
  RichText out;
  out.sourceLength = source.size();
  std::vector<Tag> open;  // innermost last
  TextStyle style;
  auto restyle = [&] {
    // Rebuilt from the whole stack because a closing tag can remove an entry from its middle.
    // Later entries win: after <size=20><size=30></size> the size is 20 again.
    style = {};
    for (const Tag& t : open) {
      if (t.kind == Tag::kSize) style.size = t.size;
      if (t.kind == Tag::kColor) {
        style.hasColor = true;
        style.color = t.color;
      }
    }
  };
  auto append = [&](std::string_view text) {
    if (out.runs.empty() || !(out.runs.back().style == style)) out.runs.push_back({std::string(), style});
    out.runs.back().text.append(text);
  };
  size_t i = 0;
  while (i < source.size()) {
    if (markup && source[i] == '<') {
      Tag tag;
      if (ReadTag(source.substr(i), tag)) {
        bool applied = true;
        if (!tag.closing) {
          open.push_back(tag);
        } else {
          applied = false;
          // Searches from the innermost tag outwards. In <color=#FF0000><size=40></color> the
          // colour is removed from under the size, which stays open.
          for (size_t k = open.size(); k-- > 0;) {
            if (open[k].kind == tag.kind) {
              open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
              applied = true;
              break;
            }
          }
        }
        if (applied) {
          restyle();
          i += tag.length;
          continue;
        }
      }
    }
    // A tag that was not applied also arrives here: only its '<' is taken now, and its other
    // characters follow on later turns.
    size_t next = i + 1;
    while (next < source.size() && IsContinuation(source[next])) ++next;
    // For "<size=9>é!" the offsets are 8 and 10, so SourcePrefix(1) returns 10 and SourcePrefix(0)
    // returns 8, which keeps the tag.
    out.charStarts.push_back(i);
    append(source.substr(i, next - i));
    i = next;
  }
  return out;
}

std::string RichText::PlainText() const {
  std::string text;
  for (const StyledRun& r : runs) text += r.text;
  return text;
}

size_t RichText::SourcePrefix(size_t count) const { return count < charStarts.size() ? charStarts[count] : sourceLength; }

}  // namespace engine
