// pellumo-emoji --font FONT --size N --out DIR [--stamp FILE] [--distinct] LIST.tsv...
// Renders every row of the emoji lists into DIR/<name>.png (N x N, transparent background). A row
// the font cannot draw as one picture (or draws only as its unknown-flag stand-in), a malformed
// row or a name listed twice stops the run with a message naming the file and line; so do two rows
// that draw the same picture when --distinct is given (the quiz pictures: two names for one
// picture would let one picture answer two questions). The stamp file is written last.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "tools/emoji/EmojiRasterizer.h"
#include "tools/emoji/EmojiTable.h"

namespace fs = std::filesystem;
using pellumo::tools::EmojiRasterizer;
using pellumo::tools::EmojiTable;

int main(int argc, char** argv) {
  std::string font, outDir, stamp;
  int size = 160;
  bool distinct = false;
  std::vector<std::string> lists;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    std::string number;
    if (arg == "--font" && value(font)) continue;
    if (arg == "--out" && value(outDir)) continue;
    if (arg == "--stamp" && value(stamp)) continue;
    if (arg == "--distinct") {
      distinct = true;
      continue;
    }
    if (arg == "--size" && value(number)) {
      size = std::stoi(number);
      continue;
    }
    if (arg.rfind("--", 0) == 0) {
      std::cerr << "pellumo-emoji: unknown or incomplete option " << arg << "\n";
      return 2;
    }
    lists.push_back(arg);
  }
  if (font.empty() || outDir.empty() || size < 16) {
    std::cerr << "usage: pellumo-emoji --font FONT --size N --out DIR [--stamp FILE] [--distinct] "
                 "LIST.tsv...\n";
    return 2;
  }
  std::string error;
  auto rasterizer = EmojiRasterizer::Open(font, error);
  if (!rasterizer) {
    std::cerr << "pellumo-emoji: " << error << "\n";
    return 1;
  }
  fs::create_directories(outDir);
  std::set<std::string> written;
  std::map<unsigned, std::string> glyphOwners;  // font glyph -> the row that drew it
  for (const std::string& list : lists) {
    std::ifstream in(list, std::ios::binary);
    if (!in) {
      std::cerr << "pellumo-emoji: cannot read " << list << "\n";
      return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const EmojiTable table = EmojiTable::Parse(text.str(), list);
    if (!table.ok()) {
      std::cerr << table.error << "\n";
      return 1;
    }
    for (const auto& row : table.rows) {
      if (!written.insert(row.name).second) {
        std::cerr << list << ":" << row.line << ": name \"" << row.name
                  << "\" is already used by another list for the same folder\n";
        return 1;
      }
      const std::string png = (fs::path(outDir) / (row.name + ".png")).string();
      unsigned glyph = 0;
      const std::string failure = rasterizer->Render(row.codepoints, size, png, &glyph);
      if (!failure.empty()) {
        std::cerr << list << ":" << row.line << ": " << row.name << ": " << failure << "\n";
        return 1;
      }
      const auto [owner, fresh] = glyphOwners.emplace(glyph, row.name);
      if (distinct && !fresh) {
        std::cerr << list << ":" << row.line << ": " << row.name << " draws the same picture as "
                  << owner->second << "\n";
        return 1;
      }
    }
  }
  if (!stamp.empty()) {
    std::ofstream(stamp, std::ios::trunc) << written.size() << " pictures\n";
  }
  return 0;
}
