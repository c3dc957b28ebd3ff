/*
 * Tests the UTF-8 helpers: checking a whole string, dropping its bad bytes, and counting and
 * cutting by character rather than by byte.
 */
#include <gtest/gtest.h>

#include "core/text.hpp"

namespace qv {
namespace {

TEST(Text, Utf8IsCheckedWholeAndInvalidBytesCanBeLeftOut) {
  struct Case {
    std::string text;
    bool valid;
    std::string kept;
  } cases[] = {
      {"plain", true, "plain"},
      {"Zoë 名前 🎉", true, "Zoë 名前 🎉"},
      {"a\xFF"
       "b",
       false, "ab"},
      {"cut \xC3", false, "cut "},      // a character missing its end
      {"\xE5\x90", false, ""},          // likewise, three bytes long
      {"\xC0\xAF", false, ""},          // overlong "/"
      {"\xED\xA0\x80", false, ""},      // a surrogate half
      {"\xF4\x90\x80\x80", false, ""},  // above U+10FFFF
      {"\x80 lone", false, " lone"},    // a continuation byte alone
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validUtf8(c.text), c.valid) << c.text;
    EXPECT_EQ(withoutInvalidUtf8(c.text), c.kept) << c.text;
    // Whatever was removed, the bytes left must pass the check themselves.
    EXPECT_TRUE(validUtf8(withoutInvalidUtf8(c.text)));
  }
}

TEST(Text, LimitsCountCharactersAndCutsNeverSplitOne) {
  const std::string hundredAndOne = std::string(99, 'x') + "éé";
  EXPECT_EQ(charCount(hundredAndOne), 101u);
  // 101 characters in 103 bytes, since é takes two. A cut at 100 characters keeps the first é
  // whole, 101 bytes; a cut at 100 bytes would leave half of it.
  EXPECT_EQ(firstChars(hundredAndOne, 100), std::string(99, 'x') + "é");
  const std::string kanji = "名前名前";
  EXPECT_EQ(firstChars(kanji, 3), "名前名");
  EXPECT_EQ(firstChars("🎉🎉", 1), "🎉");
  EXPECT_EQ(firstChars("short", 100), "short");
}

}  // namespace
}  // namespace qv
