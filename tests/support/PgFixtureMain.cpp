// The PostgreSQL server of one ctest run (the fixture every PostgreSQL test requires):
//   pellumo_pg_fixture start STATE   starts it and writes STATE (port, folder) for the tests
//   pellumo_pg_fixture stop STATE    stops it and removes its folder
// Where PostgreSQL cannot run, start writes why into STATE and succeeds: the tests then skip with
// that message. The server is also stopped when ctest itself ends without running stop.
#include "PgInstance.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "start" && std::string(argv[1]) != "stop")) {
    std::cerr << "usage: pellumo_pg_fixture start|stop STATE\n";
    return 2;
  }
  const std::string state = argv[2];
  std::string why;
  if (std::string(argv[1]) == "stop") {
    if (auto instance = testsupport::PgInstance::Load(state, &why)) instance->Stop();
    std::filesystem::remove(state);
    return 0;
  }
  if (auto old = testsupport::PgInstance::Load(state, &why)) old->Stop();  // left by a killed run
  std::filesystem::create_directories(std::filesystem::path(state).parent_path());
  // The guard watches ctest (this program's parent), which outlives every test of the run.
  auto instance = testsupport::PgInstance::Launch(::getppid(), false, &why);
  if (!instance) {
    std::ofstream(state) << "missing " << why << "\n";
    std::cout << "PostgreSQL tests will skip: " << why << "\n";
    return 0;
  }
  instance->Save(state);
  std::cout << "PostgreSQL on port " << instance->port() << " in " << instance->folder() << "\n";
  return 0;
}
