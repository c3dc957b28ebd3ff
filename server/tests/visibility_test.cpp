/*
 * Checks what different members are shown of an event. The tests build a document with
 * populated(), then ask stateFor for a viewer's full copy, changeFor and changeForViewer for a
 * single change, or feedVisible for a feed entry. Viewers are looked up by id, so the ids used
 * here must match those in the sample event.
 */
#include <gtest/gtest.h>

#include "event/visibility.hpp"
#include "fixture.hpp"

namespace qv {
namespace {

using test::apply;
using test::op;

// Adds records to the sample event that differ in who may see them, such as scOpen and scCrew, of
// which a guest gets only the first. The results of apply are not checked here, so a refused op
// shows up only as a failing test later.
EventDoc populated() {
  EventDoc doc = test::sampleEvent();
  apply(doc, "usMem", op("put", "message", "meDm", {{"room", "dm:usMem:usMem2"}, {"text", "secret"}}));
  apply(doc, "usAdmin", op("put", "message", "meAll", {{"room", "event"}, {"text", "hello"}}));
  apply(doc, "usAdmin", op("put", "guest", "guA", {{"name", "Guest A"}}));
  apply(doc, "usAdmin", op("put", "budget", "buA", {{"label", "Flowers"}}));
  apply(doc, "usAdmin", op("put", "schedule", "scOpen", {{"title", "Doors"}, {"guestVisible", true}}));
  apply(doc, "usAdmin", op("put", "schedule", "scCrew", {{"title", "Load-in"}}));
  apply(doc, "usAdmin", op("put", "task", "taGuest", {{"title", "Bring cake"}, {"ownerId", "usGuest"}}));
  apply(doc, "usAdmin", op("put", "task", "taOther", {{"title", "Other"}}));
  apply(doc, "usAdmin", op("put", "risk", "riGone", {{"title", "Old"}}));
  // Deleting after putting leaves a tombstone, which the snapshot test needs.
  apply(doc, "usAdmin", op("del", "risk", "riGone"));
  return doc;
}

TEST(Visibility, DirectMessagesReachOnlyTheirTwoPeople) {
  EventDoc doc = populated();
  for (auto [viewer, sees] : {std::pair{"usMem", true}, {"usMem2", true}, {"usAdmin", false}, {"usCoord", false}}) {
    json state = stateFor(doc, doc.member(viewer));
    EXPECT_EQ(state["message"].contains("meDm"), sees) << viewer;
    EXPECT_TRUE(state["message"].contains("meAll")) << viewer;
  }
  json change = changeFor(doc, {"message", "meDm"});
  // The same change is filtered for each viewer; no value means that viewer is sent nothing about
  // it.
  EXPECT_FALSE(changeForViewer(doc, change, doc.member("usAdmin")).has_value());
}

TEST(Visibility, SecretsGoOnlyToThoseWhoMayHoldThem) {
  EventDoc doc = populated();
  json mine = stateFor(doc, doc.member("usMem"));
  EXPECT_EQ(mine["member"]["usMem"]["icsKey"], "k-usMem");
  EXPECT_FALSE(mine["member"]["usAdmin"].contains("icsKey"));
  EXPECT_TRUE(mine["guest"]["guA"].contains("token")) << "team members see guest tokens";
  json vendor = stateFor(doc, doc.member("usVend"));
  EXPECT_TRUE(vendor["guest"].contains("guA"));
  // The vendor keeps the guest record and loses just the token, so the filter works on fields as
  // well as on records.
  EXPECT_FALSE(vendor["guest"]["guA"].contains("token"));
}

TEST(Visibility, GuestsAndViewersGetTheReducedCopy) {
  EventDoc doc = populated();
  json g = stateFor(doc, doc.member("usGuest"));
  EXPECT_FALSE(g["meta"].contains("budgetTotal"));
  EXPECT_TRUE(g["budget"].empty());
  EXPECT_TRUE(g["guest"].empty());
  EXPECT_TRUE(g["schedule"].contains("scOpen"));
  EXPECT_FALSE(g["schedule"].contains("scCrew"));
  EXPECT_TRUE(g["task"].contains("taGuest"));
  EXPECT_FALSE(g["task"].contains("taOther"));
  // Compares the whole object, so an extra field in the reduced copy, such as icsKey, fails the
  // test.
  EXPECT_EQ(
      g["member"]["usAdmin"],
      (json{{"id", "usAdmin"}, {"userId", "usAdmin"}, {"name", "Ada"}, {"role", "admin"}, {"ver", 1}, {"upd", 1}}));
  EXPECT_FALSE(g["message"].contains("meAll")) << "a guest reads the guests room only";
  EXPECT_TRUE(stateFor(doc, doc.member("usView"))["message"].contains("meAll"));
}

// A chat attachment belongs to the room of the message that carries it:
// until a message carries it only its uploader sees it.
TEST(Visibility, ChatFilesFollowTheRoomOfTheirMessage) {
  EventDoc doc = populated();
  auto file = [&](const std::string& id, const std::string& by, json attach) {
    // Written straight into the state without going through apply, so each file starts with
    // exactly this attach value.
    doc.state["file"][id] = {{"id", id}, {"name", id}, {"by", by}, {"attach", attach}, {"ver", 1}, {"upd", 1}};
  };
  // An empty id marks a chat file that no message carries yet.
  const json chat = {{"kind", "message"}, {"id", ""}};
  file("fiDm", "usMem", chat);
  file("fiGuests", "usGuest", chat);
  file("fiLoose", "usMem", chat);
  file("fiLib", "usAdmin", nullptr);
  // The null passed above would stay as a value; erasing the key makes this a file with no attach
  // at all, one not tied to the chat.
  doc.state["file"]["fiLib"].erase("attach");
  ASSERT_TRUE(
      apply(doc, "usMem",
            op("put", "message", "meDmFile", {{"room", "dm:usMem:usMem2"}, {"text", "a"}, {"files", {"fiDm"}}}))["ok"]);
  ASSERT_TRUE(
      apply(doc, "usGuest",
            op("put", "message", "meGFile", {{"room", "guests"}, {"text", "a"}, {"files", {"fiGuests"}}}))["ok"]);
  EXPECT_EQ(doc.state["file"]["fiDm"]["attach"], (json{{"kind", "message"}, {"id", "meDmFile"}}));
  // Naming someone else's file, or one already placed, moves nothing.
  apply(doc, "usAdmin",
        op("put", "message", "meSteal", {{"room", "event"}, {"text", "a"}, {"files", {"fiDm", "fiLoose"}}}));
  EXPECT_EQ(doc.state["file"]["fiDm"]["attach"]["id"], "meDmFile");
  // The uploader of fiLoose is usMem, so a message by usAdmin cannot claim it.
  EXPECT_EQ(doc.state["file"]["fiLoose"]["attach"]["id"], "");

  struct Case {
    const char* viewer;
    std::vector<std::string> sees;
  } cases[] = {
      {"usMem", {"fiDm", "fiGuests", "fiLoose", "fiLib"}},
      {"usMem2", {"fiDm", "fiGuests", "fiLib"}},
      {"usAdmin", {"fiGuests", "fiLib"}},
      {"usVend", {"fiGuests", "fiLib"}},
      {"usGuest", {"fiGuests"}},
      {"usView", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> seen;
    // Kept in a named variable because items() refers into it during the loop. Being const, it
    // needs a file key even for usView, who sees no file.
    const json state = stateFor(doc, doc.member(c.viewer));
    for (auto& [id, f] : state["file"].items()) seen.push_back(id);
    EXPECT_EQ(seen, c.sees) << c.viewer;
  }
}

TEST(Visibility, SnapshotsLeaveTombstonesOutAndFeedFollowsItsRecords) {
  EventDoc doc = populated();
  EXPECT_FALSE(stateFor(doc, doc.member("usAdmin"))["risk"].contains("riGone"));
  json budgetEntry = {{"seq", 1}, {"kind", "budget"}, {"id", "buA"}, {"summary", "x"}};
  EXPECT_TRUE(feedVisible(doc, budgetEntry, doc.member("usCoord")));
  EXPECT_FALSE(feedVisible(doc, budgetEntry, doc.member("usGuest")));
  EXPECT_FALSE(feedVisible(doc, budgetEntry, nullptr));
}

}  // namespace
}  // namespace qv
