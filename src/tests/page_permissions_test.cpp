#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/page_permissions.hpp"

namespace qv {
namespace {

TEST(GrantsMediaCapture, CameraForTheAppsOwnPagesOnly) {
  struct Case {
    std::string page;
    MediaRequest request;
    bool granted;
  };
  const MediaRequest camera{.audio = false, .video = true};
  const std::vector<Case> cases{
      {"quorvel://localhost/index.html#/e/ev1/guests?checkin=1", camera, true},
      {"quorvel://localhost/", camera, true},
      {"quorvel://localhost", camera, true},
      {"quorvel://localhost/index.html", {.audio = true, .video = true}, false},
      {"quorvel://localhost/index.html", {.audio = true, .video = false}, false},
      {"quorvel://localhost/index.html", {}, false},
      {"quorvel://localhost.evil.test/index.html", camera, false},
      {"quorvel://localhost@evil.test/", camera, false},
      {"quorvel://other/index.html", camera, false},
      {"http://127.0.0.1:8787/#/e/ev1/guests", camera, false},
      {"https://evil.test/quorvel://localhost/", camera, false},
      {"", camera, false},
  };
  for (const auto& c : cases) EXPECT_EQ(grantsMediaCapture(c.page, c.request), c.granted) << c.page;
}

}  // namespace
}  // namespace qv
