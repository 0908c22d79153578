// pellumo-levelc SOURCE.json OUTPUT.bytes: compiles the teaser level table. On a refused table it
// prints the reason (naming the level and field) and exits 1 without writing the output.

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "tools/levels/LevelTableCompiler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pellumo-levelc SOURCE.json OUTPUT.bytes\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "pellumo-levelc: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const auto compiled = pellumo::tools::LevelTableCompiler::Compile(text.str());
  if (!compiled.ok()) {
    std::cerr << argv[1] << ": " << compiled.error << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(compiled.value.data()),
            static_cast<std::streamsize>(compiled.value.size()));
  if (!out) {
    std::cerr << "pellumo-levelc: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
