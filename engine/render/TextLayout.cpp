#include "engine/render/TextLayout.h"

#include "engine/render/Font.h"

namespace engine {

size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (unsigned char ch : text)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

size_t Utf8Prefix(std::string_view text, size_t count) {
  size_t i = 0, seen = 0;
  while (i < text.size()) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == count) break;
      ++seen;
    }
    ++i;
  }
  return i;
}

namespace {

size_t NextCharEnd(std::string_view s, size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// Appends the lines of one paragraph (no '\n' inside).
void WrapParagraph(Font& font, std::string_view para, int maxWidth, std::vector<TextLine>& out) {
  std::string line;
  size_t i = 0;
  while (i < para.size()) {
    size_t wordEnd = para.find(' ', i);
    if (wordEnd == std::string_view::npos) wordEnd = para.size();
    std::string_view word = para.substr(i, wordEnd - i);
    std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (font.MeasureWidth(candidate) <= maxWidth || (line.empty() && word.empty())) {
      line = std::move(candidate);
    } else if (!line.empty()) {
      out.push_back({line, font.MeasureWidth(line)});
      line.clear();
      continue;  // retry the word on a fresh line
    } else {
      // A single word wider than the line: cut it between characters.
      size_t cut = 0;
      while (cut < word.size()) {
        size_t next = NextCharEnd(word, cut);
        if (cut > 0 && font.MeasureWidth(word.substr(0, next)) > maxWidth) break;
        cut = next;
      }
      out.push_back({std::string(word.substr(0, cut)), font.MeasureWidth(word.substr(0, cut))});
      i += cut;
      continue;
    }
    i = wordEnd < para.size() ? wordEnd + 1 : wordEnd;
  }
  out.push_back({line, font.MeasureWidth(line)});
}

}  // namespace

std::vector<TextLine> WrapText(Font& font, std::string_view text, int maxWidth, bool wrap) {
  std::vector<TextLine> lines;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (wrap && maxWidth > 0) {
      WrapParagraph(font, para, maxWidth, lines);
    } else {
      lines.push_back({std::string(para), font.MeasureWidth(para)});
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace engine
