#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/RichText.h"
#include "engine/render/TextLayout.h"

using engine::RichText;

namespace {

// A run written as "text|size|#rrggbb" (size 0 and no colour: "text|0|").
std::vector<std::string> Describe(const RichText& rich) {
  std::vector<std::string> out;
  for (const auto& run : rich.runs) {
    std::string colour;
    if (run.style.hasColor) {
      engine::Color c = run.style.color.ToColor();
      char buf[16];
      std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
      colour = buf;
      if (c.a != 255) colour += "/" + std::to_string(c.a);
    }
    out.push_back(run.text + "|" + std::to_string(run.style.size) + "|" + colour);
  }
  return out;
}

TEST(RichText, TagsNestCloseAndFallBackToPlainText) {
  struct Case {
    const char* source;
    std::vector<std::string> runs;
  };
  const Case cases[] = {
      {"plain", {"plain|0|"}},
      {"a<color=#FF0000>red</color>b", {"a|0|", "red|0|#ff0000", "b|0|"}},
      {"<size=40>big <color=#00FF00>green</color> big</size> small",
       {"big |40|", "green|40|#00ff00", " big|40|", " small|0|"}},
      // Tags of the same kind nest: the inner one wins until it closes.
      {"<color=#FF0000>r<color=#0000FF>b</color>r</color>", {"r|0|#ff0000", "b|0|#0000ff", "r|0|#ff0000"}},
      // Crossed tags: each closing tag ends the innermost open tag of its own kind.
      {"<color=#FF0000>r<size=10>rs</color>s</size>", {"r|0|#ff0000", "rs|10|#ff0000", "s|10|"}},
      // A tag left open lasts to the end (a text cut short keeps its colour).
      {"<color=#0000FF>blue to the end", {"blue to the end|0|#0000ff"}},
      {"<color=#FF000080>half", {"half|0|#ff0000/128"}},
      // What is not a tag we know stays text, closers with nothing to close included.
      {"x</color>y", {"x</color>y|0|"}},
      {"<color=red>x</color>", {"<color=red>x</color>|0|"}},
      {"<b>bold</b> <size=0>no</size>", {"<b>bold</b> <size=0>no</size>|0|"}},
      {"1 < 2 > 0", {"1 < 2 > 0|0|"}},
      {"<size=30", {"<size=30|0|"}},
  };
  for (const Case& c : cases) {
    RichText rich = RichText::Parse(c.source);
    EXPECT_EQ(Describe(rich), c.runs) << c.source;
    std::string plain;
    for (const auto& run : rich.runs) plain += run.text;
    EXPECT_EQ(rich.PlainText(), plain);
    EXPECT_EQ(rich.visibleLength(), engine::Utf8Length(plain)) << c.source;
  }
}

TEST(RichText, WithoutMarkupEverythingIsText) {
  RichText rich = RichText::Parse("<color=#FF0000>x</color>", false);
  EXPECT_EQ(Describe(rich), (std::vector<std::string>{"<color=#FF0000>x</color>|0|"}));
}

TEST(RichText, PrefixesCountVisibleCharactersAndKeepTheTagsBeforeTheCut) {
  const std::string source = "ab<color=#FF0000>c\xC3\xA9</color>e";  // "abcée", é two bytes
  RichText rich = RichText::Parse(source);
  ASSERT_EQ(rich.visibleLength(), 5u);
  struct Case {
    size_t count;
    std::string prefix;
  };
  const Case cases[] = {
      {0, ""},
      {2, "ab<color=#FF0000>"},
      {4, "ab<color=#FF0000>c\xC3\xA9</color>"},
      {5, source},
      {9, source},
  };
  for (const Case& c : cases) EXPECT_EQ(source.substr(0, rich.SourcePrefix(c.count)), c.prefix) << c.count;
}

}  // namespace
