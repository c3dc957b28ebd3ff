#include <gtest/gtest.h>

#include <string>

#include "core/input_json.hpp"

namespace qv {
namespace {

std::string nested(int depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(InputJson, NestingIsCountedOutsideStringsOnly) {
  struct Case {
    std::string text;
    bool tooDeep;
  } cases[] = {
      {nested(kMaxInputDepth), false},
      {nested(kMaxInputDepth + 1), true},
      {"{\"a\":" + nested(kMaxInputDepth - 1) + "}", false},
      {"{\"a\":" + nested(kMaxInputDepth) + "}", true},
      // Siblings do not add up: depth is how far in, not how many.
      {"[" + nested(40) + "," + nested(40) + "]", false},
      {"\"" + std::string(200, '[') + "\"", false},
      // An escaped quote does not end the string, so the brackets stay text.
      {"[\"\\\"" + std::string(200, '{') + "\"]", false},
      {"[\"\\\\\"," + nested(kMaxInputDepth) + "]", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nestedTooDeep(c.text), c.tooDeep) << c.text.substr(0, 80);
    bool deep = false;
    json parsed = parseInput(c.text, &deep);
    EXPECT_EQ(deep, c.tooDeep);
    EXPECT_EQ(parsed.is_discarded(), c.tooDeep) << c.text.substr(0, 80);
  }
}

TEST(InputJson, InvalidTextIsDiscardedButNotTooDeep) {
  bool deep = true;
  EXPECT_TRUE(parseInput("{\"a\":", &deep).is_discarded());
  EXPECT_FALSE(deep);
  EXPECT_EQ(parseInput("{\"a\":[1,{\"b\":null}]}"), json::parse("{\"a\":[1,{\"b\":null}]}"));
}

TEST(InputJson, LoneSurrogateEscapesReadAsReplacementCharacter) {
  struct Case {
    const char* text;
    std::string parsed;
  } cases[] = {
      {R"("a\ud83db")", "a\uFFFDb"},
      {R"("a\ud83d")", "a\uFFFD"},                                  // high at the end
      {R"("\ud83d\ud83d")", "\uFFFD\uFFFD"},                        // high before another high
      {R"("\ud83d\ud83d\ude00")", "\uFFFD\U0001F600"},              // high before a pair
      {R"("\ude00x")", "\uFFFDx"},                                  // low with no high before it
      {R"("\ude00\ud83d")", "\uFFFD\uFFFD"},                        // low before high
      {R"("\ud83dx\ude00")", "\uFFFDx\uFFFD"},                      // halves apart
      {R"("\ud83d\u0041")", "\uFFFDA"},                             // high before another escape
      {R"("\ud83d\ude00")", "\U0001F600"},                          // a pair stays its character
      {R"("\uD83D\uDE00 \uDBFF\uDFFF")", "\U0001F600 \U0010FFFF"},  // upper case, the last pair
      {R"("\\ud800")", "\\ud800"},                                  // an escaped backslash: plain text
      {R"("\\\ud800")", "\\\uFFFD"},                                // an escaped backslash, then a half
      {R"("\ud83d\\ude00")", "\uFFFD\\ude00"},                      // a half, then plain text
      {R"("\u00e9\"\udfff")", "\u00E9\"\uFFFD"},                    // a low after an escaped quote
  };
  for (const auto& c : cases) EXPECT_EQ(parseInput(c.text), json(c.parsed)) << c.text;

  // Keys and nested strings too; what was not JSON stays refused.
  EXPECT_EQ(parseInput(R"({"t":"ops","\udc00":["x\ud800"]})"), json::parse(R"({"t":"ops","\ufffd":["x\ufffd"]})"));
  for (const char* text : {R"("\ud83d\ude0")", R"("\ud83d\u12")", R"(["a",\ud800])"})
    EXPECT_TRUE(parseInput(text).is_discarded()) << text;
}

}  // namespace
}  // namespace qv
