/*
 * Checks how a suggested name becomes a file in the download folder: safeDownloadName cleans and
 * shortens the text, and reserveDownloadPath finds a free name, adding a number where needed.
 * Lengths count in UTF-8 bytes, not characters. Tests that touch the disk work in a folder of
 * their own and remove it at the end.
 */
#include "core/download_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace qv {
namespace {

std::string repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// An event name of 200 characters (327 bytes), accented Latin and CJK; one of 120 CJK characters (360 bytes).
const std::string kMixedTitle = repeat("Fête 中文 ", 24) + "Fête 中文会";
const std::string kCjkTitle = repeat("中文会议", 30);

std::filesystem::path freshFolder() {
  // mkdtemp overwrites the X's in place, so the template has to be a writable array, not a pointer
  // to a literal.
  char templ[] = "/tmp/qv-downloads-XXXXXX";
  return ::mkdtemp(templ);
}

// The name a download is saved under in a folder where it is new.
std::optional<std::filesystem::path> reserve(const std::filesystem::path& dir, std::string_view suggested) {
  std::error_code error;
  return reserveDownloadPath(dir, suggested, error);
}

// Leading dots are dropped, and a slash, backslash or NUL becomes an underscore, so "../Q3" gives
// "_Q3". A name with nothing left becomes "download". The NUL case passes its length, 7, since a
// plain literal would end at "x".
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

// With ".csv" kept, 251 bytes remain for the stem: 19 repeats of 13 bytes plus "Fêt" (4) fill them
// exactly, while 62 emoji take 248 and a 63rd would need 252.
TEST(DownloadFile, LongNamesAreCutToTheLongestFileNameKeepingTheirExtension) {
  struct Case {
    std::string suggested, saved;
  } cases[] = {
      // The cap falls on a character's end (255 bytes), inside a CJK character (253) or an emoji (252).
      {kMixedTitle + "-tasks.csv", repeat("Fête 中文 ", 19) + "Fêt.csv"},
      {kCjkTitle + "-schedule.csv", repeat("中文会议", 20) + "中文会.csv"},
      {repeat("🎉", 70) + ".csv", repeat("🎉", 62) + ".csv"},
      {repeat("é", 200), repeat("é", 127)},
      {repeat("a", 251) + ".csv", repeat("a", 251) + ".csv"},
      {repeat("a", 252) + ".csv", repeat("a", 251) + ".csv"},
      // An "extension" that leaves no room for the name is cut like the rest of it.
      {"a." + repeat("x", 300), "a." + repeat("x", 253)},
  };
  for (const auto& c : cases) {
    const auto dir = freshFolder();
    EXPECT_EQ(safeDownloadName(c.suggested), c.saved) << c.suggested;
    EXPECT_LE(c.saved.size(), kMaxFileNameBytes);
    EXPECT_EQ(reserve(dir, c.suggested), dir / c.saved) << c.suggested;
    std::filesystem::remove_all(dir);
  }
}

// The number counts against the cap too: " (2).csv" takes 8 bytes and leaves 247, exactly 19
// repeats of 13, while " (10).csv" takes 9 and leaves 246, which costs the stem its last space.
TEST(DownloadFile, ANumberAddedToALongNameFitsTooAndKeepsTheExtension) {
  struct Case {
    std::string suggested, second, tenth;
  } cases[] = {
      {kMixedTitle + "-tasks.csv", repeat("Fête 中文 ", 19) + " (2).csv",
       repeat("Fête 中文 ", 18) + "Fête 中文 (10).csv"},
      {kCjkTitle + "-schedule.csv", repeat("中文会议", 20) + "中文 (2).csv", repeat("中文会议", 20) + "中文 (10).csv"},
  };
  for (const auto& c : cases) {
    const auto dir = freshFolder();
    std::vector<std::filesystem::path> saved;
    // An empty path stands for a failure, so the list still has ten entries and the indexes below
    // stay valid.
    for (int n = 1; n <= 10; ++n) saved.push_back(reserve(dir, c.suggested).value_or(""));
    EXPECT_EQ(saved[1], dir / c.second);
    EXPECT_EQ(saved[9], dir / c.tenth);
    for (const auto& path : saved) EXPECT_LE(path.filename().string().size(), kMaxFileNameBytes) << path;
    std::filesystem::remove_all(dir);
  }
}

TEST(DownloadFile, ASecondDownloadNeverTakesTheFirstOnesFile) {
  const auto dir = freshFolder();
  std::ofstream(dir / "plan.csv") << "kept";
  EXPECT_EQ(reserve(dir, "plan.csv"), dir / "plan (2).csv");
  // The reservation itself claims the name: the test wrote only plan.csv, yet this second call
  // moves on to 3.
  EXPECT_EQ(reserve(dir, "plan.csv"), dir / "plan (3).csv");
  EXPECT_EQ(reserve(dir, "../notes"), dir / "_notes");
  EXPECT_EQ(reserve(dir, "../notes"), dir / "_notes (2)");
  std::ifstream kept(dir / "plan.csv");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");
  std::filesystem::remove_all(dir);
}

TEST(DownloadFile, AFolderThatCannotBeWrittenGivesItsReason) {
  const auto dir = freshFolder();
  // A regular file used as a folder gives a different error from an absent folder.
  std::ofstream(dir / "file") << "";
  struct Case {
    std::filesystem::path folder;
    std::errc reason;
  } cases[] = {{dir / "missing", std::errc::no_such_file_or_directory}, {dir / "file", std::errc::not_a_directory}};
  for (const auto& c : cases) {
    std::error_code error;
    EXPECT_EQ(reserveDownloadPath(c.folder, "plan.csv", error), std::nullopt);
    EXPECT_EQ(error, c.reason) << c.folder;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv
