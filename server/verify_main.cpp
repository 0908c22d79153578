// pellumo-verify: checks a saved dollar draw detail or slot spin against its revealed seed.
#include "server/verify/Verifier.h"

#include <iostream>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return pellumo::server::RunVerify(args, std::cout, std::cerr);
}
