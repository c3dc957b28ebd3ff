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

// Only "blob:" followed by the app's origin counts; the page's own address without "blob:" does
// not.
TEST(IsOwnDownload, OnlyFilesTheAppsOwnPagesMade) {
  struct Case {
    std::string address;
    bool own;
  };
  const std::vector<Case> cases{
      {"blob:quorvel://localhost/6f1c2a9e-4d1b-4b7a-9c55-0d1e2f3a4b5c", true},
      {"quorvel://localhost/index.html", false},
      {"blob:quorvel://localhost.evil.test/6f1c2a9e", false},
      {"blob:https://evil.test/6f1c2a9e", false},
      {"blob:", false},
      {"http://127.0.0.1:8787/api/events/ev1/files/f1?key=k", false},
      {"data:text/csv,a,b", false},
      {"file:///etc/passwd", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isOwnDownload(c.address), c.own) << c.address;
}

}  // namespace
}  // namespace qv
