/*
 * Checks the Z85 encoder, which turns each 4 bytes into 5 characters, and its use for the bridge
 * key: random bytes are encoded, and the script carries the key as a string literal.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "core/bridge_script.hpp"
#include "core/z85.hpp"
#include "platform/platform.hpp"

namespace qv {
namespace {

std::string encode(std::initializer_list<std::uint8_t> bytes) {
  std::vector<std::uint8_t> data(bytes);
  return z85Encode(data);
}

TEST(Z85, MatchesThePublishedVector) {
  EXPECT_EQ(encode({0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B}), "HelloWorld");
}

TEST(Z85, ReadsEachGroupBigEndian) {
  // 0x00000001 and 0x01000000 would swap places if a group were read little-endian.
  EXPECT_EQ(encode({0x00, 0x00, 0x00, 0x01}), "00001");
  // 0x01000000 is 16777216, or 0, 27, 27, 9, 1 in base 85, and digit 27 is "r".
  EXPECT_EQ(encode({0x01, 0x00, 0x00, 0x00}), "0rr91");
  EXPECT_EQ(encode({0xFF, 0xFF, 0xFF, 0xFF}), "%nSc0");
}

TEST(Z85, RefusesALengthThatIsNotAMultipleOfFour) {
  EXPECT_THROW(encode({1, 2, 3}), std::invalid_argument);
}

TEST(BridgeKey, IsTwentyAlphabetCharactersAndNewEachTime) {
  const std::string alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  std::set<std::string> keys;
  for (int i = 0; i < 4; ++i) {
    std::array<std::uint8_t, 16> random{};
    platform::fillRandom(random);
    const std::string key = z85Encode(random);
    // 16 bytes make four groups of 5 characters.
    ASSERT_EQ(key.size(), 20u);
    EXPECT_EQ(key.find_first_not_of(alphabet), std::string::npos) << key;
    keys.insert(key);
  }
  // The set drops duplicates, so a size of 4 means no key came twice.
  EXPECT_EQ(keys.size(), 4u);
}

TEST(BridgeScript, CarriesKeyAndSystemNameWithNoPlaceholderLeft) {
  const std::string script = renderBridgeScript("ab\"cd0123456789ABCDE", "linux");
  // A placeholder left unfilled would still show this prefix.
  EXPECT_EQ(script.find("__QV_"), std::string::npos);
  EXPECT_NE(script.find("platform: \"linux\""), std::string::npos);
  // The key goes in as a JSON string, so a quote in it cannot end the literal.
  EXPECT_NE(script.find("const key = \"ab\\\"cd0123456789ABCDE\";"), std::string::npos);
  EXPECT_NE(script.find("const encodeArguments = function (args)"), std::string::npos);
}

}  // namespace
}  // namespace qv
