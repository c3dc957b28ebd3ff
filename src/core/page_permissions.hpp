#pragma once
// What a page in the window may use beyond plain browsing.
#include <string_view>

namespace qv {

// The address is one of the app's own pages (served under the own origin).
bool isOwnPage(std::string_view address);

// The address is a file an own page made in memory (a blob of the own origin),
// such as an exported CSV: the one thing the window saves to disk for a page.
bool isOwnDownload(std::string_view address);

struct MediaRequest {
  bool audio = false;
  bool video = false;
};

// Door check-in reads guests' codes through the camera, so the app's own pages
// may use it; no other page may, and no page gets the microphone.
bool grantsMediaCapture(std::string_view pageAddress, MediaRequest request);

}  // namespace qv
