/*
 * Pins the values of the generated manifest and the permission checks built from it:
 * CommandAllowList weighs the command, the window label and whether the page is local, while
 * UrlScope matches addresses against the manifest's scope. A change to the pinned values has to be
 * made here as well.
 */
#include <gtest/gtest.h>

#include "core/app_context.hpp"

namespace qv {
namespace {

TEST(Manifest, HoldsTheIdentityWindowAndPackage) {
  const ManifestConfig config = generatedManifest();
  EXPECT_EQ(config.identity.productName, "Quorvel");
  EXPECT_EQ(config.identity.version, QUORVEL_VERSION);
  EXPECT_EQ(config.identity.identifier, "com.halvenor.quorvel");
  EXPECT_EQ(config.package.version, QUORVEL_VERSION);
  EXPECT_EQ(config.package.description, "Quorvel: event coordination, readiness and event-day operations");
  // Stops the test if the count is wrong, since windows[0] is read next.
  ASSERT_EQ(config.windows.size(), 1u);
  const WindowConfig& main = config.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.page, "index.html");
  EXPECT_EQ(main.title, "Quorvel \u00B7 A Halvenor Product");
  EXPECT_EQ(std::vector<int>({main.width, main.height, main.minWidth, main.minHeight}),
            std::vector<int>({1280, 860, 360, 560}));
  EXPECT_TRUE(main.resizable);
}

TEST(Manifest, CarriesSixSquareIconsSmallestFirst) {
  const ManifestConfig config = generatedManifest();
  std::vector<int> sizes;
  for (const auto& icon : config.icons) sizes.push_back(icon.size);
  // Comparing whole lists checks the order as well as the sizes.
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 256}));
}

TEST(Permissions, GrantOnlyTheTwoCommandsToMainFromLocalPages) {
  const auto allowList = CommandAllowList::resolve(generatedManifest().capability);
  EXPECT_TRUE(allowList.allows("url|open", "main", true));
  EXPECT_TRUE(allowList.allows("app|version", "main", true));
  EXPECT_FALSE(allowList.allows("url|open", "main", false));
  EXPECT_FALSE(allowList.allows("url|open", "second", true));
  // Commands match as whole strings: a longer name, a trailing space or an empty string is
  // refused.
  for (const char* other : {"url|open-path", "window|close", "app|name", "", "url|open "})
    EXPECT_FALSE(allowList.allows(other, "main", true)) << other;
}

TEST(Permissions, OpenUrlScopeAllowsWebMailAndPhoneOnly) {
  const UrlScope scope(generatedManifest().openUrlScope);
  for (const char* url : {"https://example.org/a?b#c", "http://localhost:8787/", "mailto:ann@example.org",
                          "tel:+15550100", "https://", "mailto:"})
    EXPECT_TRUE(scope.permits(url)) << url;
  // A scheme counts only at the very start, so a leading space or an extra "x" is refused.
  for (const char* url : {"file:///etc/passwd", "ftp://example.org/", "javascript:alert(1)", "webcal://example.org/c",
                          "sms:+1555", " https://example.org", "xhttps://example.org", "", "data:text/html,hi"})
    EXPECT_FALSE(scope.permits(url)) << url;
}

// The pattern has to cover the whole text: the star takes "bbb" in "abbbc" and nothing in "ac",
// but "abcd" fails on the "d" left over.
TEST(Permissions, GlobStarMatchesAnyTextOnlyWhereItStands) {
  EXPECT_TRUE(globMatch("a*c", "abbbc"));
  EXPECT_TRUE(globMatch("a*c", "ac"));
  EXPECT_FALSE(globMatch("a*c", "abcd"));
  EXPECT_TRUE(globMatch("main", "main"));
  EXPECT_FALSE(globMatch("main", "main2"));
}

}  // namespace
}  // namespace qv
