// The button label contrast check of the art pipeline: the ratio itself, the face colours read
// from a button's picture, and which labels of a small template tree it refuses and why.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Contrast.h"
#include "tools/contrast/ButtonContrast.h"

namespace fs = std::filesystem;
using pellumo::tools::ButtonContrast;

namespace {

const fs::path kData = fs::path(PELLUMO_TEST_DATA) / "contrast";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

engine::Colorf Hex(unsigned rgb) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1};
}

TEST(ButtonContrast, RatiosFollowTheAccessibilityFormula) {
  struct Case {
    unsigned a, b;
    float ratio;
  } cases[] = {
      {0x000000, 0xFFFFFF, 21.0f}, {0xFFFFFF, 0xFFFFFF, 1.0f}, {0x777777, 0xFFFFFF, 4.48f},
      {0x767676, 0xFFFFFF, 4.54f}, {0xFFFFFF, 0xFFBE1A, 1.66f}, {0x595959, 0xFFFFFF, 7.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(engine::ContrastRatio(Hex(c.a), Hex(c.b)), c.ratio, 0.01f) << std::hex << c.a << " on " << c.b;
    EXPECT_FLOAT_EQ(engine::ContrastRatio(Hex(c.a), Hex(c.b)), engine::ContrastRatio(Hex(c.b), Hex(c.a)));
  }
  // A deep shade of a light hue is found; none of a mid one can stand 4.5:1 against itself.
  engine::Colorf yellow = Hex(0xFFBE1A);
  engine::Colorf ink = engine::DeepShade(yellow, yellow, 4.5f);
  EXPECT_GE(engine::ContrastRatio(ink, yellow), 4.5f);
  EXPECT_LT(engine::ContrastRatio(ink, yellow), 4.8f) << "only as dark as it needs";
}

TEST(ButtonContrast, FacesAreTheBodyGradientWhereALabelStands) {
  auto faces = ButtonContrast::FaceColours(ReadFile(kData / "svg" / "btn_light.svg"));
  ASSERT_EQ(faces.size(), 3u);
  // #FFFFFF to #FFE680 at a quarter, a half and three quarters.
  const float blue[] = {1 - 0.25f * (1 - 0x80 / 255.0f), 1 - 0.5f * (1 - 0x80 / 255.0f), 1 - 0.75f * (1 - 0x80 / 255.0f)};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(faces[i].r, 1);
    EXPECT_NEAR(faces[i].b, blue[i], 1e-4f) << i;
  }
  EXPECT_TRUE(ButtonContrast::FaceColours(ReadFile(kData / "svg" / "btn_flat.svg")).empty()) << "no gradient named body";
}

TEST(ButtonContrast, RefusesFaintLabelsAndOnesThatLeaveTheHouseStyle) {
  ButtonContrast check(kData / "svg", kData / "templates");
  check.LoadTable(ReadFile(kData / "table.tsv"), "table.tsv");
  check.CheckTable();
  check.CheckTemplates();
  std::vector<std::string> problems = check.Problems();
  auto mentions = [&](const std::string& node, const std::string& what) {
    return std::count_if(problems.begin(), problems.end(), [&](const std::string& p) {
      return p.find(node + ":") != std::string::npos && p.find(what) != std::string::npos;
    });
  };
  struct Case {
    const char* node;
    int faint, offStyle;
  } cases[] = {
      {"Screen/Good/Label", 0, 0},       // white in a dark outline on a light face
      {"Screen/Thin/Label", 1, 1},       // an outline of 1 does not count: white on a light face
      {"Screen/Dark/Label", 0, 0},       // white on a dark face needs no outline
      {"Screen/Restyled/Label", 0, 1},   // legible, but the dark button's labels have no outline
      {"Screen/Plain/Caption", 1, 1},    // a label written in place, not nested
      {"Screen/Plain/Badge/Count", 0, 0},  // on a picture of its own, not on the button
      {"Screen/Tinted/Label", 0, 0},     // the tint darkens the face; tinted buttons keep any style
      {"Screen/Loose/Label", 0, 0},      // on no button
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mentions(c.node, "below 4.5:1"), c.faint) << c.node;
    EXPECT_EQ(mentions(c.node, "outline is"), c.offStyle) << c.node;
  }
  EXPECT_EQ(problems.size(), 5u) << ::testing::PrintToString(problems);
  // Every label checked appears in the report with its ratio, the table's rows too.
  const std::string report = check.Report();
  EXPECT_NE(report.find("table.tsv:2"), std::string::npos);
  EXPECT_NE(report.find("UI/Screen.json: Screen/Tinted/Label"), std::string::npos);
  EXPECT_EQ(report.find("Screen/Loose/Label"), std::string::npos);
}

TEST(ButtonContrast, RefusesMalformedTableRowsNamingTheLine) {
  struct Case {
    const char* row;
    const char* mustMention;
  } cases[] = {
      {"Texture/btn_light\t#FFFFFF\n", "table.tsv:1: expected"},
      {"Texture/btn_light\tFFFFFF\t-\n", "table.tsv:1: expected"},
      {"Texture/btn_light\t#FFFFFF\t-\nTexture/btn_light\t#FFFFFF\t-\n", "table.tsv:2: Texture/btn_light is listed twice"},
      {"Texture/btn_flat\t#FFFFFF\t-\n", "no picture with a gradient"},
      {"Texture/btn_missing\t#FFFFFF\t-\n", "no picture with a gradient"},
  };
  for (const Case& c : cases) {
    ButtonContrast check(kData / "svg", kData / "templates");
    check.LoadTable(c.row, "table.tsv");
    auto problems = check.Problems();
    ASSERT_FALSE(problems.empty()) << c.row;
    EXPECT_NE(problems.front().find(c.mustMention), std::string::npos) << problems.front();
  }
}

}  // namespace
