#include <gtest/gtest.h>

#include "api/files_api.hpp"

namespace qv {
namespace {

TEST(Files, TheUploadedNameIsDisplayTextOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../etc/passwd", "passwd"},
      {"C:\\Users\\me\\notes.txt", "notes.txt"},
      {"a/b/", "file"},
      {"", "file"},
      {"  spaced  ", "spaced"},
      {"bell\x07\r\nname.txt", "bellname.txt"},
      {std::string(300, 'x'), std::string(200, 'x')},
      {std::string(199, 'x') + "\xC3\xBC", std::string(199, 'x')},  // never half a character
  };
  for (const auto& [raw, name] : cases) EXPECT_EQ(uploadName(raw), name) << raw;
}

TEST(Files, OnlyWellFormedTypesAreKept) {
  const std::pair<std::string, std::string> cases[] = {
      {"image/PNG", "image/png"},
      {"text/html; charset=utf-8", "text/html"},
      {"image/svg+xml", "image/svg+xml"},
      {"", "application/octet-stream"},
      {"text", "application/octet-stream"},
      {"text/html\r\nX-Bad: 1", "application/octet-stream"},
      {"a/b/c", "application/octet-stream"},
      {"text/" + std::string(120, 'x'), "application/octet-stream"},
  };
  for (const auto& [raw, type] : cases) EXPECT_EQ(uploadType(raw), type) << raw;
}

TEST(Files, OnlySafeImagesAreShownInline) {
  for (const char* type : {"image/png", "image/jpeg", "image/gif", "image/webp"})
    EXPECT_EQ(dispositionFor(type, "a"), "inline");
  EXPECT_EQ(dispositionFor("image/svg+xml", "x.svg"), "attachment; filename*=UTF-8''x.svg");
  EXPECT_EQ(dispositionFor("text/html", "a \"b\";c.html"), "attachment; filename*=UTF-8''a%20%22b%22%3Bc.html");
}

}  // namespace
}  // namespace qv
