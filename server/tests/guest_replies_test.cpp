#include <gtest/gtest.h>

#include <filesystem>

#include "api/guest_replies.hpp"
#include "core/secrets.hpp"
#include "core/text.hpp"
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
  // The coordinator's edit of the guest, through the team's own route and its limits.
  void coordinatorSets(const json& fields) {
    hub.change(eventId, [&](EventDoc& doc, OpsOutcome& out) {
      applyOps(doc, json::array({op("patch", "guest", "g1", fields)}), lead.id, 1, out);
      ASSERT_EQ(out.results.at(0).value("ok", false), true) << out.results.at(0).dump();
    });
  }
  json storedGuest() {
    json guest;
    hub.read(eventId, [&](const EventDoc& doc) { guest = doc.state["guest"]["g1"]; });
    return guest;
  }
  // The reply page's body: the guest record as loaded (RsvpPageData's guest) with the guest's changes over it.
  json loadedWith(const json& changes) {
    json body;
    hub.read(eventId, [&](const EventDoc& doc) { body = rsvpPage(doc, doc.state["guest"]["g1"], 1)["guest"]; });
    body.update(changes);
    return body;
  }
};

json picked(const json& rec, std::initializer_list<const char*> fields) {
  json out = json::object();
  for (const char* f : fields) out[f] = rec.value(f, json());
  return out;
}

const std::string kNote650 = std::string(649, 'n') + "\u00e9";  // 650 characters, the last of two bytes
const std::string kMeal10k(10'000, 'm');

// A value equal to the stored one is kept as stored and never refused, whatever
// the coordinator entered through the team's route (up to 10,000 characters, any
// party size to 100,000): the reply page sends the whole loaded record back.
TEST(GuestReply, ValuesTheGuestDidNotChangeAreKeptWholeAndNeverRefused) {
  struct Case {
    const char* what;
    json stored;
    json changes;
  };
  const Case cases[] = {
      {"a 650-character note, accepted", {{"dietary", kNote650}}, {{"rsvp", "accepted"}}},
      {"a 650-character note, declined", {{"dietary", kNote650}, {"adults", 2}}, {{"rsvp", "declined"}}},
      {"a 10,000-character meal", {{"meal", kMeal10k}}, {{"rsvp", "accepted"}}},
      {"a party of 60 adults and 70 children", {{"adults", 60}, {"children", 70}}, {{"rsvp", "accepted"}}},
      {"a party of 60 sent back as 60.0", {{"adults", 60}}, {{"rsvp", "maybe"}, {"adults", 60.0}}},
      {"a part-person party", {{"adults", 2.5}}, {{"rsvp", "accepted"}}},
      {"texts with the spaces the coordinator left", {{"meal", "  Fish "}, {"dietary", " "}}, {{"rsvp", "accepted"}}},
      {"a non-text meal", {{"meal", 7}}, {{"rsvp", "accepted"}}},
      {"an unchanged reply of a guest still invited", {{"dietary", kNote650}, {"adults", 60}}, json::object()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OneGuestEvent e;
    e.coordinatorSets(c.stored);
    const json before = e.storedGuest();
    const Answer answer = e.replies.reply(e.eventId, e.token, e.loadedWith(c.changes), 2);
    EXPECT_EQ(answer.status, 200) << answer.body.dump();
    const json after = e.storedGuest();
    for (auto& [field, value] : c.stored.items()) EXPECT_EQ(after[field], before[field]) << field;
    EXPECT_EQ(after["rsvp"], c.changes.value("rsvp", json("invited")));
  }
  OneGuestEvent e;
  e.coordinatorSets({{"dietary", kNote650}});
  ASSERT_EQ(e.replies.reply(e.eventId, e.token, e.loadedWith({{"rsvp", "accepted"}}), 2).status, 200);
  EXPECT_EQ(charCount(e.storedGuest()["dietary"].get<std::string>()), 650u);
}

// What the guest changed is checked against the reply page's own limits: a party
// of 0 to 50, and texts of at most 500 characters once trimmed.
TEST(GuestReply, ChangedValuesAreChecked) {
  struct Case {
    const char* what;
    json changes;
    int status;
    json error;  // the refusal, or the stored fields after the reply
  };
  const std::string text500 = std::string(499, 'x') + "\u00e9";
  const Case cases[] = {
      {"51 adults", {{"adults", 51}}, 400, "Party size must be a whole number from 0 to 50."},
      {"61 adults over a stored 60", {{"adults", 61}}, 400, "Party size must be a whole number from 0 to 50."},
      {"a part-person party", {{"children", 1.5}}, 400, "Party size must be a whole number from 0 to 50."},
      {"a party as text", {{"adults", "3"}}, 400, "Party size must be a whole number from 0 to 50."},
      {"a 501-character meal", {{"meal", std::string(501, 'm')}}, 400, "Invalid value for meal."},
      {"the stored note with one more character", {{"dietary", kNote650 + "!"}}, 400, "Invalid value for dietary."},
      {"the stored note cut by one", {{"dietary", kNote650.substr(0, 649)}}, 400, "Invalid value for dietary."},
      {"a meal that is no text", {{"meal", 7}}, 400, "Invalid value for meal."},
      {"a state the guest may not choose", {{"rsvp", "no_response"}}, 400, "Choose a reply."},
      {"a party of 50 and 500-character texts",
       {{"rsvp", "accepted"}, {"adults", 50}, {"children", 0}, {"meal", text500}, {"dietary", "  Vegan  "}},
       200,
       {{"rsvp", "accepted"}, {"adults", 50}, {"children", 0}, {"meal", text500}, {"dietary", "Vegan"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OneGuestEvent e;
    e.coordinatorSets({{"dietary", kNote650}, {"adults", 60}, {"children", 2}});
    const json before = e.storedGuest();
    const Answer answer = e.replies.reply(e.eventId, e.token, e.loadedWith(c.changes), 2);
    EXPECT_EQ(answer.status, c.status) << answer.body.dump();
    const json after = e.storedGuest();
    if (c.status == 400) {
      EXPECT_EQ(answer.body, json({{"error", c.error}}));
      EXPECT_EQ(after, before) << "a refused reply changes nothing";
    } else {
      EXPECT_EQ(picked(after, {"rsvp", "adults", "children", "meal", "dietary"}), c.error);
    }
  }
}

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
