// Finding the data installed beside the running program (the installed copy as a whole runs in
// tests/install).
#include "engine/base/ProgramDir.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(ProgramDir, IsTheFolderOfTheRunningTestProgram) {
  const fs::path dir = engine::ProgramDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(fs::weakly_canonical(dir), fs::weakly_canonical(fs::path(PELLUMO_BINARY_DIR) / "tests"));
}

TEST(ProgramDir, DataBesideTheProgramIsFoundOnlyWhenItIsThere) {
  testsupport::TempDir prefix;
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/pellumo/levels");
  std::ofstream(prefix / "share/pellumo/questions.json") << "[]";
  struct Case {
    fs::path programDir;
    const char* relative;
    std::optional<fs::path> found;
  };
  const Case cases[] = {
      {prefix / "bin", "../share/pellumo/questions.json", prefix / "share/pellumo/questions.json"},
      {prefix / "bin", "../share/pellumo/levels", prefix / "share/pellumo/levels"},
      // Run from a build folder: nothing beside it, the caller falls back to its own folders.
      {prefix / "bin", "../share/pellumo/resources", std::nullopt},
      {prefix.Path() / "elsewhere" / "bin", "../share/pellumo/questions.json", std::nullopt},
      // The system would not say where the program is.
      {fs::path(), "../share/pellumo/questions.json", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto found = engine::InstalledBeside(c.programDir, c.relative);
    EXPECT_EQ(found, c.found) << c.programDir << " " << c.relative;
  }
}

}  // namespace
