#include "core/download_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace qv {
namespace {

TEST(DownloadFile, NamesAreSafeForTheFileSystem) {
  struct Case {
    std::string suggested, safe;
  } cases[] = {
      {"Gala-tasks.csv", "Gala-tasks.csv"},
      {"../Q3: plans-tasks.csv", "_Q3: plans-tasks.csv"},
      {"a/b\\c.csv", "a_b_c.csv"},
      {std::string("x\0y.csv", 7), "x_y.csv"},
      {"...hidden", "hidden"},
      {"..", "download"},
      {"", "download"},
      {"Smith, \"Jo\".csv", "Smith, \"Jo\".csv"},
  };
  for (const auto& c : cases) EXPECT_EQ(safeDownloadName(c.suggested), c.safe) << c.suggested;
}

TEST(DownloadFile, ASecondDownloadNeverTakesTheFirstOnesFile) {
  char templ[] = "/tmp/qv-downloads-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(templ);
  std::ofstream(dir / "plan.csv") << "kept";
  EXPECT_EQ(reserveDownloadPath(dir, "plan.csv"), dir / "plan (2).csv");
  EXPECT_EQ(reserveDownloadPath(dir, "plan.csv"), dir / "plan (3).csv");
  EXPECT_EQ(reserveDownloadPath(dir, "../notes"), dir / "_notes");
  EXPECT_EQ(reserveDownloadPath(dir, "../notes"), dir / "_notes (2)");
  std::ifstream kept(dir / "plan.csv");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(reserveDownloadPath(dir / "missing", "plan.csv"), std::nullopt);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv
