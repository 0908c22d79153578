// pellumo-levelc FOLDER OUTPUT.bytes: compiles the teaser level table, one level_<N>.json per
// level in FOLDER. On a refused table it prints the reason (naming the file or level and the
// field) and exits 1 without writing the output.

#include <fstream>
#include <iostream>

#include "tools/levels/LevelTableCompiler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pellumo-levelc FOLDER OUTPUT.bytes\n";
    return 2;
  }
  const auto compiled = pellumo::tools::LevelTableCompiler::CompileFolder(argv[1]);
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
