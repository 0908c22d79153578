// pellumo-contrast --table button_labels.tsv --svg DIR --templates DIR [--stamp FILE] [--report]
// Checks that the labels of the coloured buttons stand at least 4.5:1 against their buttons: the
// table's label styles and every label on a listed button in the screen templates (see
// tools/contrast/ButtonContrast.h). Each pair below the minimum is printed and the run fails;
// --report prints every pair checked. The stamp file is written when all pass.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/contrast/ButtonContrast.h"

int main(int argc, char** argv) {
  std::string table, svg, templates, stamp;
  bool report = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "--table" && value(table)) continue;
    if (arg == "--svg" && value(svg)) continue;
    if (arg == "--templates" && value(templates)) continue;
    if (arg == "--stamp" && value(stamp)) continue;
    if (arg == "--report") {
      report = true;
      continue;
    }
    std::cerr << "pellumo-contrast: unknown or incomplete argument " << arg << "\n";
    return 2;
  }
  if (table.empty() || svg.empty() || templates.empty()) {
    std::cerr << "usage: pellumo-contrast --table FILE --svg DIR --templates DIR [--stamp FILE] [--report]\n";
    return 2;
  }
  std::ifstream in(table, std::ios::binary);
  if (!in) {
    std::cerr << "pellumo-contrast: cannot read " << table << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  pellumo::tools::ButtonContrast check(svg, templates);
  check.LoadTable(text.str(), table);
  check.CheckTable();
  check.CheckTemplates();
  if (report) std::cout << check.Report();
  auto problems = check.Problems();
  for (const auto& p : problems) std::cerr << p << "\n";
  if (!problems.empty()) {
    std::cerr << "pellumo-contrast: " << problems.size() << " button label(s) too faint; see " << table << "\n";
    return 1;
  }
  std::cout << "pellumo-contrast: " << check.pairs().size() << " label/button colour pairs, all at least 4.5:1\n";
  if (!stamp.empty()) std::ofstream(stamp) << check.pairs().size() << "\n";
  return 0;
}
