// The emoji rasteriser draws one picture per sequence and refuses what would not show the picture
// a list promises: a sequence the font lacks, or a country code the font only has its generic
// stand-in flag for. The glyph it reports lets the quiz picture list refuse two names for one
// picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "tools/emoji/EmojiRasterizer.h"

namespace fs = std::filesystem;
using pellumo::tools::EmojiRasterizer;

namespace {
const char* kFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
}  // namespace

TEST(EmojiRasterizer, DrawsKnownPicturesAndRefusesMissingOnes) {
  std::string error;
  const auto rasterizer = EmojiRasterizer::Open(kFont, error);
  ASSERT_TRUE(rasterizer) << error;
  const fs::path dir = fs::temp_directory_path() / ("pellumo_emoji_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string png = (dir / "picture.png").string();

  unsigned france = 0, sun = 0, sunPlain = 0, other = 0;
  EXPECT_EQ(rasterizer->Render(U"\U0001F1EB\U0001F1F7", 64, png, &france), "");
  EXPECT_TRUE(fs::exists(png));
  EXPECT_EQ(rasterizer->Render(U"\u2600\uFE0F", 64, png, &sun), "");
  EXPECT_EQ(rasterizer->Render(U"\u2600", 64, png, &sunPlain), "");
  EXPECT_EQ(rasterizer->Render(U"\U0001F1E9\U0001F1EA", 64, png, &other), "");  // Germany
  EXPECT_NE(france, 0u);
  EXPECT_NE(france, other);
  EXPECT_EQ(sun, sunPlain) << "with or without the presentation selector it is the same picture";

  // "AA" and "QM" are reserved codes no country has: the font would draw its generic flag.
  for (const std::u32string code : {U"\U0001F1E6\U0001F1E6", U"\U0001F1F6\U0001F1F2"}) {
    EXPECT_NE(rasterizer->Render(code, 64, png).find("no flag"), std::string::npos);
  }
  EXPECT_NE(rasterizer->Render(U"A", 64, png), "");  // a letter, not a colour picture
  EXPECT_NE(rasterizer->Render(U"\U0001F418\U0001F418", 64, png).find("2 separate glyphs"),
            std::string::npos);
  fs::remove_all(dir);
}
