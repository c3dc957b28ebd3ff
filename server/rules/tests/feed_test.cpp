/*
 * Checks the sentence, time, kind and id that feedEntryFor gives a change, and the changes for
 * which it returns null. Each case builds a request with op, adds the record before and after it,
 * and passes a fresh state() for looking up names and titles. Since the function sees both the
 * request and its outcome, some cases let the two differ to pin which one the text follows.
 * Summaries are compared whole, so new wording in the rules has to be repeated here.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"

using namespace qv::rules;
using namespace qv::rules::test;

namespace {

// u1 reads as Ana and u2 as Bo, and a comment on t1 takes its title from here. The ids u3 and zz
// used below have no member record: Cy's name has to come from the joining record, and zz becomes
// "Someone".
json state() {
  json s = emptyState({{"title", "Gala"}});
  add(s, "member", member("u1", "Ana", "admin"));
  add(s, "member", member("u2", "Bo", "member"));
  add(s, "task", {{"id", "t1"}, {"title", "Book venue"}});
  return s;
}

json op(const char* verb, const char* kind, const char* id, json data = json::object()) {
  return {{"op", verb}, {"kind", kind}, {"id", id}, {"data", data}};
}

}  // namespace

TEST(Feed, Summaries) {
  struct Case {
    const char* name;
    json op, before, after;
    std::string actor;
    std::string summary;
  };
  const json task = {{"id", "t1"}, {"title", "Book venue"}, {"status", "not_started"}};
  json done = task;
  done["status"] = "completed";
  // The approval case requests completed but ends in this record. The expected "sent ... for
  // approval" shows that the wording follows the stored status, not the requested one.
  json awaiting = task;
  awaiting["status"] = "awaiting_approval";
  json retitled = task;
  // Assigns the title the task already has. The patch names title too, yet the expected text lists
  // just priority and due date, so a field counts as changed by its value, not by being in the
  // patch.
  retitled["title"] = "Book venue";
  retitled["due"] = 5;
  retitled["priority"] = "high";
  const json ana = member("u1", "Ana", "admin");
  json promoted = member("u2", "Bo", "coordinator");
  // For member records the actor decides the wording: deleting u2 reads "Bo left the event" when
  // u2 does it and "Ana removed Bo" when u1 does. Check-in and RSVP name the guest from the after
  // record instead of the actor. Changed fields follow the order of the patch: priority comes
  // before due date, although retitled was filled in the other way round.
  const std::vector<Case> cases = {
      {"new task", op("put", "task", "t1", task), nullptr, task, "u1", "Ana added task \"Book venue\""},
      {"status", op("patch", "task", "t1", {{"status", "completed"}}), task, done, "u2",
       "Bo marked \"Book venue\" Completed"},
      {"approval", op("patch", "task", "t1", {{"status", "completed"}}), task, awaiting, "u2",
       "Bo sent \"Book venue\" for approval"},
      {"fields", op("patch", "task", "t1", {{"priority", "high"}, {"due", 5}, {"title", "Book venue"}}), task, retitled,
       "u1", "Ana changed priority, due date of task \"Book venue\""},
      {"meta", op("patch", "meta", "main", {{"venue", "Hall"}}), json{{"title", "Gala"}},
       json{{"title", "Gala"}, {"venue", "Hall"}}, "u1", "Ana changed venue of the event"},
      {"delete", op("del", "vendor", "v1"), json{{"id", "v1"}, {"name", "Bloom"}}, nullptr, "u1",
       "Ana deleted vendor \"Bloom\""},
      {"comment", op("put", "comment", "co1"), nullptr, json{{"id", "co1"}, {"taskId", "t1"}, {"text", "hi"}}, "u2",
       "Bo commented on \"Book venue\""},
      {"feedback", op("put", "feedback", "fe1"), nullptr, json{{"id", "fe1"}, {"rating", 5}}, "u2", "Bo gave feedback"},
      {"budget", op("put", "budget", "bu1"), nullptr, json{{"id", "bu1"}, {"label", "Flowers"}}, "u1",
       "Ana added budget item \"Flowers\""},
      {"join", op("put", "member", "u3"), nullptr, member("u3", "Cy", "vendor"), "u3", "Cy joined as Vendor"},
      {"leave", op("del", "member", "u2"), member("u2", "Bo", "member"), nullptr, "u2", "Bo left the event"},
      {"remove", op("del", "member", "u2"), member("u2", "Bo", "member"), nullptr, "u1", "Ana removed Bo"},
      {"role", op("patch", "member", "u2", {{"role", "coordinator"}}), member("u2", "Bo", "member"), promoted, "u1",
       "Ana made Bo Coordinator"},
      {"upload", op("put", "file", "fi1"), nullptr, json{{"id", "fi1"}, {"name", "plan.pdf"}}, "u2",
       "Bo uploaded \"plan.pdf\""},
      {"unknown actor", op("put", "risk", "ri1"), nullptr, json{{"id", "ri1"}, {"title", "Rain"}}, "zz",
       "Someone added risk \"Rain\""},
      {"phase", op("act", "meta", "main", {{"name", "phase"}, {"phase", "day"}}), nullptr, nullptr, "u1",
       "Ana set the event mode to Coordinate And Execute"},
      {"phase auto", op("act", "meta", "main", {{"name", "phase"}, {"phase", nullptr}}), nullptr, nullptr, "u1",
       "Ana set the event mode to automatic"},
      {"ripple", op("act", "meta", "sc1", {{"name", "ripple"}, {"mins", 15}}), json{{"id", "sc1"}, {"title", "Toasts"}},
       json{{"id", "sc1"}, {"title", "Toasts"}}, "u1", "Ana moved \"Toasts\" by +15 min"},
      {"handover", op("act", "member", "u2", {{"name", "handover"}, {"to", "u1"}}), nullptr, nullptr, "u1",
       "Ana handed Bo's open work to Ana"},
      {"checkin", op("act", "meta", "gu1", {{"name", "checkin"}}), nullptr, json{{"id", "gu1"}, {"name", "Dee"}}, "u2",
       "Dee checked in"},
      {"rsvp", op("rsvp", "guest", "gu1"), nullptr, json{{"id", "gu1"}, {"name", "Dee"}, {"rsvp", "maybe"}}, "",
       "Dee replied: Maybe"},
      {"late", op("late", "schedule", "sc1"), nullptr, json{{"id", "sc1"}, {"title", "Toasts"}, {"status", "late"}}, "",
       "\"Toasts\" is running late"},
  };
  for (const auto& c : cases) {
    json e = feedEntryFor(c.op, c.before, c.after, state(), c.actor, NOW);
    // Fatal, because the field checks below mean nothing without an object; the first case that
    // yields null ends the test.
    ASSERT_TRUE(e.is_object()) << c.name;
    EXPECT_EQ(e["summary"], c.summary) << c.name;
    EXPECT_EQ(e["ts"], NOW) << c.name;
  }
}

// A person reads each changed field in words, whatever the code calls it.
TEST(Feed, FieldsNamedInWords) {
  // Serves as the before record for each kind. It has a title but no name, and guests are labelled
  // by name, so the guest case expects empty quotes.
  const json task = {{"id", "t1"}, {"title", "Book venue"}};
  const std::vector<std::tuple<const char*, json, std::string>> cases = {
      {"task", {{"ownerId", "u2"}, {"estMins", 60}}, "Ana changed owner, estimated time of task \"Book venue\""},
      {"task",
       {{"deps", {"t2"}}, {"assignments", json::array()}, {"needsApproval", true}},
       "Ana changed dependencies, responsibilities, approval of task \"Book venue\""},
      {"task",
       {{"proofIds", {"f1"}}, {"pinned", "Gate B"}},
       "Ana changed proof files, pinned note of task \"Book venue\""},
      {"guest", {{"dietaryNote", "vegan"}}, "Ana changed dietary note of guest \"\""},
      {"meta",
       {{"tz", "Europe/Oslo"}, {"policy", json::object()}},
       "Ana changed time zone, notification policy of the event"},
  };
  for (const auto& [kind, data, summary] : cases) {
    json after = task;
    // The fields in data are missing from task, so merging them in makes each one a real change
    // that the summary has to name.
    after.update(data);
    json e = feedEntryFor(op("patch", kind, "t1", data), task, after, state(), "u1", NOW);
    EXPECT_EQ(e["summary"], summary) << data.dump();
  }
}

// The first entry is compared as a whole object, so an extra or missing field fails too. The
// handover passes no records, so its kind and id must come from the operation.
TEST(Feed, KindAndIdOfEntries) {
  json e = feedEntryFor(op("patch", "meta", "main", {{"venue", "Hall"}}), json{{"a", 1}},
                        json{{"a", 1}, {"venue", "Hall"}}, state(), "u1", NOW);
  EXPECT_EQ(
      e, json::parse(
             R"({"seq":0,"ts":1804680000000,"kind":"meta","id":"main","summary":"Ana changed venue of the event"})"));
  json h = feedEntryFor(op("act", "member", "u2", {{"name", "handover"}, {"to", "u1"}}), nullptr, nullptr, state(),
                        "u1", NOW);
  EXPECT_EQ(h["kind"], "member");
  EXPECT_EQ(h["id"], "u2");
}

// Chat messages, a member's own away dates, acknowledgements and reminders stay out of the feed,
// as does a patch that leaves the record as it was.
TEST(Feed, ChangesThatLeaveNoEntry) {
  const json me = member("u2", "Bo", "member");
  json away = me;
  away["away"] = {{"from", 1}, {"to", 2}};
  const json task = {{"id", "t1"}, {"title", "Book venue"}};
  const std::vector<std::pair<json, std::pair<json, json>>> cases = {
      {op("put", "message", "me1"), {nullptr, json{{"id", "me1"}, {"text", "hi"}}}},
      {op("patch", "message", "me1", {{"pinned", true}}), {json{{"id", "me1"}}, json{{"id", "me1"}, {"pinned", true}}}},
      {op("patch", "member", "u2", {{"away", away["away"]}}), {me, away}},
      {op("act", "meta", "an1", {{"name", "ack"}}), {nullptr, nullptr}},
      {op("act", "meta", "t1", {{"name", "remind"}}), {nullptr, nullptr}},
      {op("patch", "task", "t1", {{"title", "Book venue"}}), {task, task}},
  };
  for (const auto& [o, records] : cases)
    EXPECT_TRUE(feedEntryFor(o, records.first, records.second, state(), "u2", NOW).is_null()) << o.dump();
}
