// pellumo: the game client.
#include <cstdio>
#include <string>
#include <vector>

#include "app/ClientApp.h"
#include "app/ClientOptions.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  pellumo::ParsedOptions parsed = pellumo::ParseClientOptions(args);
  // Tested before help, because parsing goes on after --help: "--help --bogus" prints the error
  // and usage to stderr and exits with 2, while --help alone exits with 0.
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "pellumo: %s\n%s", parsed.error.c_str(), pellumo::ClientUsage().c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::printf("%s", pellumo::ClientUsage().c_str());
    return 0;
  }
  return pellumo::RunClient(parsed.options);
}
