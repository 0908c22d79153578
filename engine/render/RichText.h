#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"

namespace engine {

// The style of a run of text: a size in canvas units (0: the text component's own size) and an
// optional colour (none: the component's colour).
struct TextStyle {
  int size = 0;
  bool hasColor = false;
  Colorf color;
  bool operator==(const TextStyle&) const = default;
};

struct StyledRun {
  std::string text;
  TextStyle style;
};

// Text with its markup resolved: the runs of one style each, and for every visible character the
// byte offset where it starts in the source, so a cut after N visible characters keeps the tags
// that lead up to it.
//
// Markup: <color=#RRGGBB> or <color=#RRGGBBAA> ... </color> and <size=N> ... </size> (N in canvas
// units, 1 or more), nested freely. A closing tag ends the innermost open tag of its kind; a tag
// left open lasts to the end of the text; a closing tag with nothing of its kind open, and
// anything else between < and >, is shown as written.
struct RichText {
  std::vector<StyledRun> runs;
  std::vector<size_t> charStarts;
  size_t sourceLength = 0;

  // Parses `source`; with `markup` false the whole text is one run shown as written.
  static RichText Parse(std::string_view source, bool markup = true);

  size_t visibleLength() const { return charStarts.size(); }
  // The text without its tags.
  std::string PlainText() const;
  // Byte length of the shortest prefix of the source holding the first `count` visible
  // characters and every tag before the next one.
  size_t SourcePrefix(size_t count) const;
};

}  // namespace engine
