// Every picture the game refers to by name exists after the build: names in the screen templates,
// names passed as literals to the image loaders in the C++ sources, every name the art catalogue
// (resources/ART.md) promises, and every row of the emoji picture lists. Nine-slice sidecars must
// describe borders that fit inside their picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = PELLUMO_SOURCE_DIR;
const fs::path kGenerated = fs::path(PELLUMO_BINARY_DIR) / "resources";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool PictureExists(const std::string& resourcePath) {
  return fs::exists(kGenerated / (resourcePath + ".png"));
}

// Width and height from a PNG's IHDR chunk; {0, 0} when the file is not a PNG.
std::pair<int, int> PngSize(const fs::path& path) {
  const std::string bytes = ReadFile(path);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto be32 = [&](std::size_t at) {
    int v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

// Strings anywhere in a JSON document that look like a picture path ("Texture/icon_coin").
void CollectPicturePaths(const nlohmann::json& node, std::set<std::string>& out) {
  static const std::regex kPath("^(Texture|Teaser|Topic)/[A-Za-z0-9_]+$");
  if (node.is_string()) {
    const std::string s = node.get<std::string>();
    if (std::regex_match(s, kPath)) out.insert(s);
  } else if (node.is_structured()) {
    for (const auto& child : node) CollectPicturePaths(child, out);
  }
}

std::set<std::string> EmojiListNames(const fs::path& list) {
  std::set<std::string> names;
  std::istringstream in(ReadFile(list));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    names.insert(line.substr(0, line.find('\t')));
  }
  return names;
}

// Every emoji list and the runtime folder it draws into: the teaser's shared palette, each
// level's own list, and the quiz pictures.
std::vector<std::pair<fs::path, std::string>> EmojiLists() {
  std::vector<std::pair<fs::path, std::string>> lists = {
      {kSource / "resources" / "art" / "emoji_teaser.tsv", "Teaser"},
      {kSource / "server" / "data" / "topic_images.tsv", "Topic"},
  };
  const fs::path levels = kSource / "resources" / "art" / "teaser";
  if (fs::exists(levels)) {
    for (const auto& entry : fs::directory_iterator(levels))
      if (entry.path().extension() == ".tsv") lists.emplace_back(entry.path(), "Teaser");
  }
  return lists;
}

}  // namespace

TEST(ResourceNames, TemplatesReferOnlyToPicturesThatExist) {
  const fs::path templates = kSource / "resources" / "templates";
  if (!fs::exists(templates)) GTEST_SKIP() << "no templates yet";
  std::set<std::string> missing;
  for (const auto& entry : fs::recursive_directory_iterator(templates)) {
    if (entry.path().extension() != ".json") continue;
    const auto doc = nlohmann::json::parse(ReadFile(entry.path()), nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << entry.path() << " is not valid JSON";
    std::set<std::string> paths;
    CollectPicturePaths(doc, paths);
    for (const auto& p : paths) {
      if (!PictureExists(p)) missing.insert(p + " (in " + entry.path().filename().string() + ")");
    }
  }
  EXPECT_TRUE(missing.empty()) << "missing pictures: " << ::testing::PrintToString(missing);
}

TEST(ResourceNames, LiteralNamesGivenToImageLoadersExist) {
  // The loaders and the folder each one reads from.
  const std::regex call(R"re(\b(LoadImage|LoadSprite|LoadTextue|LoadTeaserImage|LoadTopicImage)\s*\(\s*"([^"]*)")re");
  std::set<std::string> missing;
  int scanned = 0;
  for (const char* dir : {"engine", "core", "protocol", "host", "modes", "hub", "cashout", "app"}) {
    if (!fs::exists(kSource / dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / dir)) {
      const auto ext = entry.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string text = ReadFile(entry.path());
      for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
        const std::string loader = (*it)[1];
        const std::string name = (*it)[2];
        // A literal with a scheme or a slash is an address or a path, not a packaged name.
        if (name.empty() || name.find(':') != std::string::npos || name.find('/') != std::string::npos) continue;
        const std::string folder = loader == "LoadTeaserImage" ? "Teaser"
                                   : loader == "LoadTopicImage" ? "Topic"
                                                                : "Texture";
        ++scanned;
        if (!PictureExists(folder + "/" + name)) {
          missing.insert(folder + "/" + name + " (in " + entry.path().filename().string() + ")");
        }
      }
    }
  }
  EXPECT_TRUE(missing.empty()) << "missing pictures: " << ::testing::PrintToString(missing)
                               << " (" << scanned << " literal names scanned)";
}

TEST(ResourceNames, EveryPictureTheArtCatalogueListsExists) {
  const std::string art = ReadFile(kSource / "resources" / "ART.md");
  ASSERT_FALSE(art.empty()) << "resources/ART.md is missing";
  const std::regex listed("`((Texture|Teaser|Topic)/[A-Za-z0-9_]+)`");
  std::set<std::string> names, missing;
  for (std::sregex_iterator it(art.begin(), art.end(), listed), end; it != end; ++it) {
    names.insert((*it)[1]);
  }
  // The catalogue must at least name the pictures the game's screens ask for by name.
  for (const char* required : {"Texture/bg", "Texture/icon_coin", "Texture/btn_green",
                               "Texture/defaultPlayerIcon", "Texture/dan_1", "Texture/gift_3_open",
                               "Texture/topic_right", "Texture/leftFloatToggleBtnOn"}) {
    EXPECT_TRUE(names.count(required)) << required << " is not in the catalogue";
  }
  for (const auto& n : names) {
    if (!PictureExists(n)) missing.insert(n);
  }
  EXPECT_TRUE(missing.empty()) << "listed but not built: " << ::testing::PrintToString(missing);
}

TEST(ResourceNames, EveryEmojiListRowWasDrawn) {
  for (const auto& [list, folder] : EmojiLists()) {
    if (!fs::exists(list)) continue;
    SCOPED_TRACE(list.string());
    const auto names = EmojiListNames(list);
    EXPECT_FALSE(names.empty());
    for (const auto& name : names) {
      const auto size = PngSize(kGenerated / folder / (name + ".png"));
      EXPECT_EQ(size, std::make_pair(160, 160)) << folder << "/" << name;
    }
  }
}

TEST(ResourceNames, NoPictureHasTwoSources) {
  // The emoji lists and the SVG folders write into the same runtime folders; a name in both would
  // leave whichever step ran last.
  for (const auto& [list, folder] : EmojiLists()) {
    if (!fs::exists(list)) continue;
    const fs::path svgs = kSource / "resources" / "art" / "svg" / folder;
    if (!fs::exists(svgs)) continue;
    const auto names = EmojiListNames(list);
    for (const auto& entry : fs::recursive_directory_iterator(svgs)) {
      if (entry.path().extension() != ".svg") continue;
      EXPECT_FALSE(names.count(entry.path().stem().string()))
          << folder << "/" << entry.path().stem().string() << " is drawn by " << entry.path()
          << " and also listed in " << list;
    }
  }
}

TEST(ResourceNames, NineSliceBordersFitTheirPictures) {
  for (const char* button : {"btn_green", "btn_blue", "btn_yellow", "btn_red", "btn_grey"}) {
    EXPECT_TRUE(fs::exists(kGenerated / "Texture" / (std::string(button) + ".sprite.json")))
        << button << " must be a nine-slice sprite";
  }
  for (const auto& entry : fs::directory_iterator(kGenerated / "Texture")) {
    const std::string file = entry.path().filename().string();
    const std::string suffix = ".sprite.json";
    if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    SCOPED_TRACE(file);
    const auto doc = nlohmann::json::parse(ReadFile(entry.path()), nullptr, false);
    ASSERT_TRUE(doc.is_object() && doc.contains("border") && doc["border"].is_array());
    const auto& b = doc["border"];
    ASSERT_EQ(b.size(), 4u);
    const int left = b[0], bottom = b[1], right = b[2], top = b[3];
    const auto [w, h] = PngSize(kGenerated / "Texture" / (file.substr(0, file.size() - suffix.size()) + ".png"));
    ASSERT_GT(w, 0);
    EXPECT_TRUE(left >= 0 && right >= 0 && top >= 0 && bottom >= 0);
    EXPECT_LT(left + right, w) << "no stretchable middle column";
    EXPECT_LT(top + bottom, h) << "no stretchable middle row";
  }
}
