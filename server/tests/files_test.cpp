/*
 * Covers what happens to the details a client sends with a file: its name and type are reduced to
 * harmless forms, the type decides between showing and downloading, and the sizes stored for a
 * person's chat files add up against a quota. The first tests call plain functions, while the
 * quota test runs uploads through a hub and a database in a scratch directory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "api/files_api.hpp"
#include "core/secrets.hpp"
#include "fixture.hpp"

namespace qv {
namespace {

TEST(Files, TheUploadedNameIsDisplayTextOnly) {
  // Both kinds of slash end a path, and a name with nothing left becomes "file". The limit counts
  // characters, not bytes: 199 x's and a two-byte letter are 201 bytes but 200 characters, so they
  // stay whole.
  const std::pair<std::string, std::string> cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../etc/passwd", "passwd"},
      {"C:\\Users\\me\\notes.txt", "notes.txt"},
      {"a/b/", "file"},
      {"", "file"},
      {"  spaced  ", "spaced"},
      {"bell\x07\r\nname.txt", "bellname.txt"},
      {std::string(300, 'x'), std::string(200, 'x')},
      {std::string(199, 'x') + "\xC3\xBC", std::string(199, 'x') + "\xC3\xBC"},  // 200 characters
      {std::string(200, 'x') + "\xC3\xBC", std::string(200, 'x')},               // never half a character
  };
  for (const auto& [raw, name] : cases) EXPECT_EQ(uploadName(raw), name) << raw;
}

TEST(Files, OnlyWellFormedTypesAreKept) {
  // Parameters after the semicolon are dropped and case is lowered, but a malformed or overlong
  // type is replaced as a whole, not repaired.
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
  // SVG is an image type, yet it can carry script, so it is downloaded like HTML.
  EXPECT_EQ(dispositionFor("image/svg+xml", "x.svg"), "attachment; filename*=UTF-8''x.svg");
  EXPECT_EQ(dispositionFor("text/html", "a \"b\";c.html"), "attachment; filename*=UTF-8''a%20%22b%22%3Bc.html");
}

// Anyone may add chat files, so each person's share of an event is bounded.
TEST(Files, ChatFilesStopAtEachPersonsQuota) {
  const auto dir = std::filesystem::temp_directory_path() / ("qv-files-" + newId("", 8));
  std::filesystem::create_directories(dir);
  {
    // The inner block destroys the repository and its users before the directory holding the
    // database is removed.
    Repo repo((dir / "quorvel.db").string());
    Hub hub(repo);
    EventFiles files(dir / "files", 1 << 20, hub);
    User lead = repo.createUser("lead@x.org", "Lead"), guest = repo.createUser("gus@x.org", "Gus");
    const std::string eventId = hub.createEvent(lead, {{"title", "Gala"}, {"start", 1}, {"end", 2}});
    test::join(hub, eventId, guest, "guest");
    auto upload = [&](const User& u) {
      HttpRequest req;
      // The attach value decodes to "message:", a message with an empty id, as in the record
      // written below.
      req.query = "name=a.txt&attach=message%3A";
      req.body = "bytes";
      return files.upload(eventId, u, req);
    };
    EXPECT_EQ(upload(guest).status, 200);
    // Files that fill the quota all but four bytes (their bytes need not exist here).
    hub.change(eventId, [&](EventDoc& doc, OpsOutcome& out) {
      // The first upload stored 5 bytes, so this record brings the guest to 100 MB less 4, and
      // another 5 bytes go one past the quota.
      json big = {{"id", "fiBig"},
                  {"by", guest.id},
                  {"size", (100LL << 20) - 9},
                  {"attach", {{"kind", "message"}, {"id", ""}}}};
      // Written straight into the event, the record skips the upload path and its checks; its "by"
      // field charges it to the guest.
      writeRecord(doc, out, "file", big, {}, json(), guest.id, 1);
    });
    Answer over = upload(guest);
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(over.body["error"], "You have used your 100 MB for chat files in this event.");
    EXPECT_EQ(upload(lead).status, 200) << "the quota is each person's own";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv
