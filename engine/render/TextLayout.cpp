/*
 * Breaks styled text into lines in three passes: a font is chosen per run, the runs are split into
 * measured atoms (words, single spaces, newlines), and a greedy loop hands the atoms to a line
 * builder that closes a line at a newline or when the next word would pass the width. Closing a
 * line joins its atoms into one piece per run and measures them again. The finished layout then
 * answers how many characters fit in a box and where a caret stands. Character indexes count UTF-8
 * characters, newlines included, so they run on from line to line without gaps.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Font.h"

namespace engine {

// Bytes of the form 10xxxxxx continue a character, so counting the others counts characters.
size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (unsigned char ch : text)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

// Stops at the lead byte after `count` characters, so a character is not cut in half: for "aé b"
// and 2 it returns 3. With fewer characters than `count` it returns the whole length.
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

// The smallest unit of line breaking: a stretch of one run that is all word characters, one
// space, or one line break.
struct Atom {
  enum Kind { kWord, kSpace, kNewline } kind;
  size_t run;
  // A view into the run's own string, valid only while the RichText lives; pieces copy it.
  std::string_view text;
  size_t firstChar;
  size_t chars;
  int width;
};

int Measure(Font* font, std::string_view text) { return font && !text.empty() ? font->MeasureWidth(text) : 0; }

// Collects the atoms of the line being built and appends the finished line to `out`. It stores
// pointers, so the atoms must stay in place until Finish.
class LineBuilder {
 public:
  LineBuilder(const RichText& text, const std::vector<Font*>& fonts, Font* baseFont, float lineSpacing,
              std::vector<TextLayout::Line>& out)
      : text_(text), fonts_(fonts), baseFont_(baseFont), lineSpacing_(lineSpacing), out_(out) {}

  bool empty() const { return placed_.empty(); }
  int width() const { return width_; }
  int pendingWidth() const {
    int w = 0;
    for (const Atom* a : pending_) w += a->width;
    return w;
  }
  void Place(const Atom* a) {
    placed_.push_back(a);
    width_ += a->width;
  }
  void Space(const Atom* a) {
    if (placed_.empty()) Place(a);  // leading spaces indent the line
    else pending_.push_back(a);
  }
  void PlacePending() {
    for (const Atom* a : pending_) Place(a);
    pending_.clear();
  }
  // Ends the line. At a wrap the spaces waiting for a word stay on this line without width; at
  // a line break or the end they are part of it.
  void Finish(bool wrapped, const Atom* newline = nullptr) {
    size_t trailing = 0;
    if (wrapped) {
      for (const Atom* a : pending_) trailing += a->chars;
      pending_.clear();
    } else {
      PlacePending();
    }
    TextLayout::Line line;
    line.firstChar = nextChar_;
    int x = 0, ascent = 0, skip = 0;
    for (size_t i = 0; i < placed_.size();) {
      size_t j = i;
      TextLayout::Piece piece;
      piece.firstChar = placed_[i]->firstChar;
      while (j < placed_.size() && placed_[j]->run == placed_[i]->run) {
        piece.text.append(placed_[j]->text);
        piece.charCount += placed_[j]->chars;
        ++j;
      }
      piece.font = fonts_[placed_[i]->run];
      piece.style = text_.runs[placed_[i]->run].style;
      piece.x = x;
      // Measured again as one string, so the width matches the joined text even where it differs
      // from the sum of the atoms.
      piece.width = Measure(piece.font, piece.text);
      x += piece.width;
      if (piece.font) {
        ascent = std::max(ascent, piece.font->ascent());
        skip = std::max(skip, piece.font->lineSkip());
      }
      line.charCount += piece.charCount;
      line.pieces.push_back(std::move(piece));
      i = j;
    }
    // A line with nothing on it, such as a blank one, still takes the base font's height.
    if (line.pieces.empty() && baseFont_) {
      ascent = baseFont_->ascent();
      skip = baseFont_->lineSkip();
    }
    line.charCount += trailing + (newline ? newline->chars : 0);
    line.width = x;
    line.height = static_cast<int>(std::lround(skip * lineSpacing_));
    // The extra spacing is split above and below: skip 30, spacing 1.5 and ascent 24 give height
    // 45 and baseline 7 + 24 = 31.
    line.baseline = (line.height - skip) / 2 + ascent;
    line.top = top_;
    top_ += line.height;
    nextChar_ += line.charCount;
    out_.push_back(std::move(line));
    placed_.clear();
    width_ = 0;
  }

 private:
  const RichText& text_;
  const std::vector<Font*>& fonts_;
  Font* baseFont_;
  float lineSpacing_;
  std::vector<TextLayout::Line>& out_;
  std::vector<const Atom*> placed_;
  std::vector<const Atom*> pending_;
  int width_ = 0;
  int top_ = 0;
  size_t nextChar_ = 0;
};

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

TextLayout TextLayout::Build(const RichText& text, const FontForSize& fontFor, const Settings& s) {
  TextLayout layout;
  Font* baseFont = fontFor(s.pixelSize);
  std::vector<Font*> fonts;
  for (const StyledRun& run : text.runs) {
    int px = run.style.size > 0 ? std::max(1, static_cast<int>(std::lround(run.style.size * s.pixelsPerUnit)))
                                : s.pixelSize;
    fonts.push_back(px == s.pixelSize ? baseFont : fontFor(px));
  }

  // Atoms of every run, keeping words whole within a run.
  std::vector<Atom> atoms;
  size_t nextChar = 0;
  for (size_t r = 0; r < text.runs.size(); ++r) {
    std::string_view t = text.runs[r].text;
    size_t i = 0;
    while (i < t.size()) {
      Atom a{Atom::kWord, r, {}, nextChar, 0, 0};
      size_t start = i;
      if (t[i] == '\n' || t[i] == ' ') {
        a.kind = t[i] == '\n' ? Atom::kNewline : Atom::kSpace;
        ++i;
      } else {
        while (i < t.size() && t[i] != '\n' && t[i] != ' ') ++i;
      }
      a.text = t.substr(start, i - start);
      a.chars = Utf8Length(a.text);
      if (a.kind != Atom::kNewline) a.width = Measure(fonts[r], a.text);
      nextChar += a.chars;
      atoms.push_back(a);
    }
  }
  layout.charCount_ = nextChar;

  bool wrapping = s.wrap && s.maxWidth > 0;
  LineBuilder line(text, fonts, baseFont, s.lineSpacing, layout.lines_);
  std::vector<Atom> pieces;  // characters of a word cut across lines, kept alive until the end
  // The line builder keeps pointers to these entries, so the vector must not reallocate while a
  // line is open.
  pieces.reserve(nextChar);
  size_t i = 0;
  while (i < atoms.size()) {
    const Atom& a = atoms[i];
    if (a.kind == Atom::kNewline) {
      line.Finish(false, &a);
      ++i;
      continue;
    }
    if (a.kind == Atom::kSpace) {
      line.Space(&a);
      ++i;
      continue;
    }
    // A word may continue into the next runs.
    size_t end = i;
    int wordWidth = 0;
    while (end < atoms.size() && atoms[end].kind == Atom::kWord) wordWidth += atoms[end++].width;
    // With a limit of 100, a line at 60, a waiting space of 5 and a word of 40 make 105, so the
    // word wraps. Finish empties the line, so the next pass cannot take this branch again.
    if (wrapping && !line.empty() && line.width() + line.pendingWidth() + wordWidth > s.maxWidth) {
      line.Finish(true);  // the word starts the next line, on the next pass
      continue;
    }
    line.PlacePending();
    if (wrapping && wordWidth > s.maxWidth) {
      // Alone and still too wide: cut it between characters.
      for (size_t k = i; k < end; ++k) {
        std::string_view t = atoms[k].text;
        size_t c = 0, index = atoms[k].firstChar;
        while (c < t.size()) {
          size_t next = c + 1;
          while (next < t.size() && IsContinuation(t[next])) ++next;
          Atom ch{Atom::kWord, atoms[k].run, t.substr(c, next - c), index++, 1, 0};
          ch.width = Measure(fonts[ch.run], ch.text);
          pieces.push_back(ch);
          // A character wider than the limit still goes on an empty line, so every pass places
          // one.
          if (!line.empty() && line.width() + ch.width > s.maxWidth) line.Finish(true);
          line.Place(&pieces.back());
          c = next;
        }
      }
    } else {
      for (size_t k = i; k < end; ++k) line.Place(&atoms[k]);
    }
    i = end;
  }
  // Runs for empty text too, so a layout has at least one line, and text ending in a newline gets
  // a blank last line.
  line.Finish(false);
  for (const Line& l : layout.lines_) layout.width_ = std::max(layout.width_, l.width);
  layout.height_ = layout.lines_.empty() ? 0 : layout.lines_.back().top + layout.lines_.back().height;
  return layout;
}

size_t TextLayout::CountFitting(int maxWidth, int maxHeight) const {
  size_t count = 0;
  for (const Line& line : lines_) {
    if (line.top + line.height > maxHeight) break;
    if (line.width <= maxWidth) {
      count += line.charCount;
      continue;
    }
    for (const Piece& p : line.pieces) {
      if (p.x + p.width <= maxWidth) {
        count += p.charCount;
        continue;
      }
      // Prefixes are measured from the piece's start: at x 50 with limit 80, widths 12, 24 and 36
      // reach 62, 74 and 86, so two characters count.
      for (size_t k = 1; k <= p.charCount; ++k) {
        if (p.x + Measure(p.font, std::string_view(p.text).substr(0, Utf8Prefix(p.text, k))) > maxWidth) break;
        ++count;
      }
      break;
    }
    break;
  }
  return count;
}

TextLayout::Caret TextLayout::CaretAt(size_t index) const {
  Caret caret;
  if (lines_.empty()) return caret;
  caret.line = lines_.size() - 1;
  for (size_t l = 0; l < lines_.size(); ++l) {
    if (index < lines_[l].firstChar + lines_[l].charCount) {
      caret.line = l;
      break;
    }
  }
  const Line& line = lines_[caret.line];
  // Stands when no piece covers the index: the caret is then at the end of the text, or on the
  // newline or the spaces dropped at a wrap.
  caret.x = line.width;
  for (const Piece& p : line.pieces) {
    if (index < p.firstChar + p.charCount) {
      size_t k = index > p.firstChar ? index - p.firstChar : 0;
      caret.x = p.x + Measure(p.font, std::string_view(p.text).substr(0, Utf8Prefix(p.text, k)));
      break;
    }
  }
  return caret;
}

}  // namespace engine
