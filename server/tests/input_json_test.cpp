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

}  // namespace
}  // namespace qv
