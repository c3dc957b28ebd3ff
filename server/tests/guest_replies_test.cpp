#include <gtest/gtest.h>

#include <filesystem>

#include "api/guest_replies.hpp"
#include "core/secrets.hpp"
#include "fixture.hpp"

namespace qv {
namespace {

using test::apply;
using test::op;

TEST(GuestPage, CarriesNoSecretsAndOnlyWhatGuestsSee) {
  EventDoc doc = test::sampleEvent();
  doc.meta()["guestInfo"] = "Parking";
  apply(doc, "usAdmin",
        op("put", "guest", "g1",
           {{"name", "Ann"}, {"rsvp", "maybe"}, {"email", "a@x"}, {"notes", "secret"}, {"table", "2"}}));
  apply(doc, "usAdmin", op("put", "schedule", "s2", {{"title", "Dinner"}, {"start", 20}, {"guestVisible", true}}));
  apply(doc, "usAdmin", op("put", "schedule", "s1", {{"title", "Ceremony"}, {"start", 10}, {"guestVisible", true}}));
  apply(doc, "usAdmin", op("put", "schedule", "s3", {{"title", "Crew"}, {"start", 5}}));
  apply(doc, "usAdmin",
        op("put", "announcement", "old",
           {{"title", "Expired"}, {"audience", {{"type", "guests"}}}, {"expires", 500}, {"ts", 1}}));
  apply(doc, "usAdmin",
        op("put", "announcement", "a1", {{"title", "First"}, {"audience", {{"type", "guests"}}}, {"ts", 1}}));
  apply(doc, "usAdmin",
        op("put", "announcement", "a2", {{"title", "Second"}, {"audience", {{"type", "guests"}}}, {"ts", 2}}));
  apply(doc, "usAdmin",
        op("put", "announcement", "a3", {{"title", "Team"}, {"audience", {{"type", "all"}}}, {"ts", 3}}));

  const std::string token = doc.state["guest"]["g1"]["token"];
  const json* guest = guestByToken(doc, token);
  ASSERT_NE(guest, nullptr);
  EXPECT_EQ(guestByToken(doc, ""), nullptr);
  EXPECT_EQ(guestByToken(doc, token + "x"), nullptr);

  json page = rsvpPage(doc, *guest, 1000);
  EXPECT_EQ(page["guest"], json({{"name", "Ann"}, {"rsvp", "maybe"}, {"table", "2"}}));
  EXPECT_EQ(page["event"]["info"], "Parking");
  EXPECT_FALSE(page["event"].contains("budgetTotal"));
  EXPECT_EQ(page["schedule"].size(), 2u);
  EXPECT_EQ(page["schedule"][0]["title"], "Ceremony");
  ASSERT_EQ(page["announcements"].size(), 2u);
  EXPECT_EQ(page["announcements"][0], json({{"title", "Second"}}));
  EXPECT_EQ(page.dump().find(token), std::string::npos);
}

struct ScratchDir {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qv-rsvp-" + newId("", 8));
  ScratchDir() { std::filesystem::create_directories(dir); }
  ~ScratchDir() { std::filesystem::remove_all(dir); }
};

// An event with one guest, and the guest's token, in a database of its own.
struct OneGuestEvent {
  ScratchDir scratch;  // first, so it goes last
  Repo repo{(scratch.dir / "quorvel.db").string()};
  Hub hub{repo};
  GuestReplies replies{hub};
  User lead = repo.createUser("lead@x.org", "Lead");
  std::string eventId = hub.createEvent(lead, {{"title", "Gala"}, {"start", 1}, {"end", 2}});
  std::string token;

  OneGuestEvent() {
    hub.change(eventId, [&](EventDoc& doc, OpsOutcome& out) {
      applyOps(doc, json::array({op("put", "guest", "g1", {{"name", "Ann"}, {"rsvp", "invited"}})}), lead.id, 1, out);
      token = doc.state["guest"]["g1"]["token"];
    });
  }
  json storedReply(Hub& h) {
    json rsvp;
    h.read(eventId, [&](const EventDoc& doc) { rsvp = doc.state["guest"]["g1"]["rsvp"]; });
    return rsvp;
  }
};

// The guest is told a reply is saved only once it is: a write that fails
// answers 500 and leaves the guest as stored, so the guest can send again.
TEST(GuestReply, AReplyThatCannotBeStoredIsRefusedAndLeavesTheGuestAsStored) {
  OneGuestEvent e;
  e.repo.db().exec("CREATE TRIGGER refuse BEFORE UPDATE ON records BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  const Answer failed = e.replies.reply(e.eventId, e.token, {{"rsvp", "accepted"}, {"adults", 2}}, 2);
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body, json({{"error", "Something went wrong on the server."}}));
  e.repo.db().exec("DROP TRIGGER refuse");
  {
    Hub restarted(e.repo);
    restarted.loadAll();
    EXPECT_EQ(e.storedReply(e.hub), "invited");
    EXPECT_EQ(e.storedReply(restarted), "invited");
  }

  EXPECT_EQ(e.replies.reply(e.eventId, e.token, {{"rsvp", "accepted"}, {"adults", 2}}, 3).status, 200);
  Hub restarted(e.repo);
  restarted.loadAll();
  EXPECT_EQ(e.storedReply(restarted), "accepted");
}

// Replies are limited per guest, counted only for real guests: made-up
// tokens are not counted, and real guests by the thousand, as anyone may
// add to an event of their own, each get their own allowance and take none
// from another.
TEST(GuestReply, NeitherMadeUpTokensNorManyRealGuestsTouchAnotherGuestsLimit) {
  OneGuestEvent e;
  for (int i = 0; i < 12'000; ++i)
    ASSERT_EQ(e.replies.reply(e.eventId, "made-up-" + std::to_string(i), {{"rsvp", "accepted"}}, 2).status, 404);
  constexpr int kEvents = 120, kGuestsEach = 100;
  int refused = 0;
  for (int n = 0; n < kEvents; ++n) {
    const std::string eventId = e.hub.createEvent(e.lead, {{"title", "Crowd"}, {"start", 1}, {"end", 2}});
    std::vector<std::string> tokens;
    e.hub.change(eventId, [&](EventDoc& doc, OpsOutcome& out) {
      json ops = json::array();
      for (int i = 0; i < kGuestsEach; ++i) ops.push_back(op("put", "guest", "g" + std::to_string(i), {{"name", "G"}}));
      applyOps(doc, ops, e.lead.id, 1, out);
      for (auto& [id, guest] : doc.state["guest"].items()) tokens.push_back(guest["token"]);
    });
    ASSERT_EQ(tokens.size(), size_t(kGuestsEach));
    for (const std::string& token : tokens) refused += e.replies.reply(eventId, token, json::object(), 3).status != 200;
  }
  EXPECT_EQ(refused, 0);
  int answered = 0;
  while (answered < 100 && e.replies.reply(e.eventId, e.token, {{"rsvp", "accepted"}}, 4).status == 200) ++answered;
  EXPECT_EQ(answered, 30) << "then 429, a minute's allowance";
}

}  // namespace
}  // namespace qv
