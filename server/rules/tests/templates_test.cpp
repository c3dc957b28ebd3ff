/*
 * Tests how plans are made: by expanding a template, by copying an existing event, or by repeating
 * a finished task. Offsets in a template are turned into dates counted from the event's start in
 * its time zone, references between records are rewritten to fresh ids, and fitPlanIntoTimeLeft
 * then squeezes a plan whose dates have already passed. Checks run over the built-in templates as
 * well as small hand-made ones. Ids come from a counter given to each call, so two plans made with
 * new counters can be compared as a whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "fixture.hpp"
#include "zone.hpp"

using namespace qv::rules;
using namespace qv::rules::test;

namespace {

// The count sits behind a shared pointer so that copies of the returned function go on with the
// same sequence instead of repeating ids. A new counter starts over: prefix x gives xn1, then xn2.
IdMaker counter() {
  auto n = std::make_shared<int>(0);
  return [n](const std::string& prefix) { return prefix + "n" + std::to_string(++*n); };
}

// Ids are generated, so tests find a task by its title; with a repeated title the first one wins.
// The result points into records and is null when no title matches, so callers that dereference it
// at once depend on the title being there.
const json* taskTitled(const json& records, const std::string& title) {
  for (const auto& t : records["task"])
    if (t["title"] == title) return &t;
  return nullptr;
}

}  // namespace

TEST(Templates, ListShape) {
  json list = listTemplates();
  std::set<std::string> keys;
  for (const auto& t : list) {
    keys.insert(t["key"]);
    std::vector<std::string> fields;
    for (auto it = t.begin(); it != t.end(); ++it) fields.push_back(it.key());
    // Objects here keep their keys in insertion order, so this pins the order of the fields as
    // well as their names.
    EXPECT_EQ(fields, (std::vector<std::string>{"key", "name", "blurb", "activities", "type"}));
    json tpl = findTemplate(t["key"]);
    long long total = 0;
    for (const auto& a : t["activities"]) {
      EXPECT_FALSE(a["icon"].get<std::string>().empty());
      // Each activity's n is the number of tasks under it. If the sum falls short of the
      // template's task count, some task names an activity that isn't there.
      total += a["n"].get<long long>();
    }
    EXPECT_EQ(total, static_cast<long long>(tpl["tasks"].size())) << t["key"] << ": every task sits in an activity";
  }
  for (const char* key : {"wedding", "conference", "birthday", "offsite"}) EXPECT_TRUE(keys.count(key)) << key;
  EXPECT_EQ(list[0]["key"], "wedding");
  // An unknown key yields null rather than an exception.
  EXPECT_TRUE(findTemplate("nope").is_null());
}

TEST(Templates, EveryBuiltInExpandsIntoAConsistentPlan) {
  const int64_t start = 1'821'189'600'000;  // 2027-09-18 14:00 UTC, 16:00 in Paris
  for (const auto& entry : listTemplates()) {
    json plan = expandTemplate(findTemplate(entry["key"]), start, "Europe/Paris", counter());
    const std::string key = entry["key"];
    EXPECT_EQ(plan["meta"]["type"], entry["type"]) << key;
    ASSERT_FALSE(plan["task"].empty()) << key;
    for (const auto& [id, t] : plan["task"].items()) {
      // The key a record is stored under and its own id field must agree, because other records
      // refer to it by that id.
      EXPECT_EQ(t["id"], id);
      EXPECT_EQ(t["status"], "not_started");
      EXPECT_FALSE(t.contains("ownerId")) << key << " " << t["title"];
      EXPECT_TRUE(t["due"].is_number_integer()) << key << " " << t["title"];
      EXPECT_TRUE(t["estMins"].is_number()) << key << " " << t["title"];
      EXPECT_TRUE(plan["activity"].contains(t["activityId"].get<std::string>())) << key << " " << t["title"];
      for (const auto& dep : t.value("deps", json::array())) {
        // This has to stop the test before the next statement: looking up an absent id with []
        // would insert a null record, and reading its due date would then throw.
        ASSERT_TRUE(plan["task"].contains(dep.get<std::string>())) << key << " " << t["title"] << " -> " << dep;
        EXPECT_LE(plan["task"][dep.get<std::string>()]["due"].get<int64_t>(), t["due"].get<int64_t>())
            << key << ": " << t["title"] << " is due before what it waits for";
      }
      for (const auto& item : t.value("checklist", json::array())) {
        // Checklist entries get generated ids too, made with a prefix that begins with c.
        EXPECT_EQ(item["id"].get<std::string>()[0], 'c');
        EXPECT_FALSE(item["text"].get<std::string>().empty());
      }
    }
    ASSERT_FALSE(plan["schedule"].empty()) << key << ": a run sheet";
    for (const auto& [id, item] : plan["schedule"].items()) {
      EXPECT_EQ(item["status"], "planned");
      EXPECT_EQ(item["kind"], "run");
      // With a 16:00 start in Paris, the run sheet has to lie between 04:00 the same day and 10:00
      // the next morning.
      EXPECT_GE(item["start"].get<int64_t>(), start - 12 * HOUR) << key << " " << item["title"];
      EXPECT_LE(item["start"].get<int64_t>(), start + 18 * HOUR) << key << " " << item["title"];
      if (item.contains("after")) {
        // The link must hold an id from this plan, not the name the template used for the earlier
        // item.
        EXPECT_TRUE(plan["schedule"].contains(item["after"].get<std::string>()));
      }
    }
    ASSERT_FALSE(plan["budget"].empty()) << key;
    for (const auto& [id, line] : plan["budget"].items()) {
      EXPECT_FALSE(line["category"].get<std::string>().empty());
      EXPECT_GT(line["planned"].get<double>(), 0);
    }
    long long order = 0;
    // Activities are numbered from 0 without gaps, in the order in which the plan stores them.
    for (const auto& [id, act] : plan["activity"].items()) EXPECT_EQ(act["order"], order++);
  }
}

namespace {

// Each list of a plan file and the collection its records land in.
const std::vector<std::pair<const char*, const char*>> kPlanLists = {
    {"activities", "activity"}, {"tasks", "task"}, {"schedule", "schedule"}, {"budget", "budget"}, {"risks", "risk"}};

// Iterating JSON yields the values of an array and of an object alike, so the same count works for
// a template file's task list and for a plan's tasks keyed by id.
size_t checklistItems(const json& tasks) {
  size_t n = 0;
  for (const auto& t : tasks)
    if (t.contains("checklist")) n += t["checklist"].size();
  return n;
}

}  // namespace

// Plan records are keyed by id, so two records given the same id would leave one entry, and the
// collection would come out smaller than the list in the file. Comparing sizes for each kind
// catches that, and the checklist totals do the same for nested items.
TEST(Templates, EveryRecordOfEveryTemplateFileBecomesItsOwnRecord) {
  std::set<std::string> seen;
  for (const auto& entry : std::filesystem::directory_iterator(QV_TEMPLATES_DIR)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    const json file = json::parse(in);
    const std::string key = file["key"];
    seen.insert(key);
    json plan = expandTemplate(findTemplate(key), NOW + 400 * DAY, "UTC", counter());
    for (const auto& [source, kind] : kPlanLists)
      EXPECT_EQ(plan[kind].size(), file.value(source, json::array()).size()) << key << " " << source;
    EXPECT_EQ(checklistItems(plan["task"]), checklistItems(file["tasks"])) << key;
  }
  // Fails when a file on disk is not listed, when a listed template has no file, or when two files
  // use the same key, since the set keeps a key only once.
  EXPECT_EQ(seen.size(), listTemplates().size());
}

TEST(Templates, RecordsWithoutIdsOrSharingOneStayApart) {
  json tpl = {{"key", "k"},
              {"name", "K"},
              {"activities", {{{"id", "a"}, {"title", "A"}}, {{"title", "Unnamed"}}}},
              {"tasks",
               {{{"id", "x"}, {"title", "First x"}, {"activityId", "a"}},
                {{"id", "x"}, {"title", "Second x"}, {"activityId", "a"}},
                {{"title", "No id"}, {"activityId", "a"}, {"deps", {"x"}}}}},
              {"budget", {{{"category", "Venue"}, {"planned", 1}}, {{"category", "Food"}, {"planned", 2}}}}};
  // The input holds an activity without an id, two tasks sharing x, a task without an id and two
  // budget lines without ids. Each must end up under its own generated id.
  json plan = expandTemplate(tpl, NOW, "UTC", counter());
  EXPECT_EQ(plan["activity"].size(), 2u);
  ASSERT_EQ(plan["task"].size(), 3u);
  EXPECT_EQ(plan["budget"].size(), 2u);
  const json* first = taskTitled(plan, "First x");
  EXPECT_EQ((*taskTitled(plan, "No id"))["deps"], json::array({(*first)["id"]}))
      << "a shared id names its first record";
  std::set<std::string> ids;
  for (const auto& [kind, records] : plan.items())
    if (kind != "meta")
      for (const auto& [id, rec] : records.items()) ids.insert(id);
  EXPECT_EQ(ids.size(), 7u) << "every record has an id of its own";
}

TEST(Templates, WeddingPlansBackwardsInTheEventsZone) {
  const int64_t start = 1'821'189'600'000;  // Saturday 2027-09-18, 16:00 in Paris (summer time)
  json plan = expandTemplate(findTemplate("wedding"), start, "Europe/Paris", counter());
  const json* venue = taskTitled(plan, "Book venue");
  ASSERT_TRUE(venue);
  const int64_t due = (*venue)["due"];
  const double monthsBefore = static_cast<double>(start - due) / (30.44 * DAY);
  // The tolerance allows 8.5 to 9.5 average months, roughly 259 to 289 days before the wedding.
  EXPECT_NEAR(monthsBefore, 9, 0.5);
  // Day offsets keep the local time of day across the change to winter time.
  LocalTime local = toLocal(due, "Europe/Paris");
  // The venue is due in winter, when Paris is one hour ahead of UTC instead of two. Subtracting
  // whole days of 24 hours from 16:00 summer time would land on 15:00 local time, so the offset
  // has to be counted in local days.
  EXPECT_EQ(local.hour, 16);
  EXPECT_EQ(local.minute, 0);
}

namespace {

// The plan's records as an event's state, as the service stores them.
json eventWith(const json& plan, int64_t start, const std::string& tz) {
  // The event's own details are built here, which is why the plan's meta is skipped below; the
  // plan's collections replace the ones emptyState made.
  json s = emptyState({{"title", "T"}, {"start", start}, {"end", start + 6 * HOUR}, {"tz", tz}});
  for (const auto& [kind, records] : plan.items())
    if (kind != "meta") s[kind] = records;
  return s;
}

// Dates come out in the plan's stored order, so the same index means the same task in a plan and
// in its fitted copy. Each task needs a due date, since a null cannot be converted to a number.
std::vector<int64_t> taskDues(const json& plan) {
  std::vector<int64_t> dues;
  for (const auto& [id, t] : plan["task"].items()) dues.push_back(t["due"]);
  return dues;
}

}  // namespace

TEST(Templates, ANearEventGetsEveryPlanFittedIntoTheTimeLeft) {
  const std::string tz = "Europe/Paris";
  // Sixty days crosses the change to summer time, ten days stays before it, and two days leaves
  // very little room for a plan that may span months.
  for (int daysAway : {60, 10, 2}) {
    // 16:00 in Paris; NOW is 13:00 there, before the change to summer time.
    const int64_t start = addLocalDays(fromLocal(LocalTime{2027, 3, 10, 16, 0, 0}, tz), daysAway, tz);
    for (const auto& entry : listTemplates()) {
      const std::string what = std::string(entry["key"]) + ", " + std::to_string(daysAway) + " days away";
      const json exact = expandTemplate(findTemplate(entry["key"]), start, tz, counter());
      json fitted = exact;
      // Fitting changes the plan in place, so it works on a copy and the exact plan stays
      // available for comparison.
      fitPlanIntoTimeLeft(fitted, start, NOW, tz);

      const std::vector<int64_t> was = taskDues(exact), now = taskDues(fitted);
      for (size_t i = 0; i < was.size(); ++i) {
        EXPECT_GT(now[i], NOW) << what << ": task " << i << " starts overdue";
        if (was[i] >= start) {
          EXPECT_EQ(now[i], was[i]) << what << ": work after the event stays where it was";
        }
        // Only dates at least a day ahead of the start are held to its time of day; closer ones
        // may fall at other hours.
        if (was[i] < start && start - now[i] >= DAY) {
          LocalTime local = toLocal(now[i], tz);
          EXPECT_EQ(local.hour * 60 + local.minute, 16 * 60) << what << ": task " << i << " keeps the start's time";
        }
        for (size_t j = 0; j < was.size(); ++j) {
          // Tasks may be pressed onto the same moment, but one that was due earlier must not end
          // up due later than the other.
          if (was[i] < was[j]) {
            EXPECT_LE(now[i], now[j]) << what << ": tasks " << i << " and " << j << " swapped";
          }
        }
      }
      const int64_t first = *std::min_element(now.begin(), now.end());
      // This applies only when the exact plan had work due by NOW. A plan that already fits may
      // have its first task further away than two days.
      if (*std::min_element(was.begin(), was.end()) <= NOW) {
        EXPECT_LE(first, NOW + 2 * DAY) << what << ": the earliest work falls due first, soon";
      }

      const json state = eventWith(fitted, start, tz);
      // Future due dates alone would not satisfy this: along a chain of dependencies they must
      // also leave enough time for the estimates.
      EXPECT_EQ(criticalPath(state, NOW)["late"], json::array()) << what;
      json report = computeReadiness(state, NOW);
      // Under three days away with little done an event is at risk whatever its dates.
      if (daysAway >= 3) {
        EXPECT_NE(report["state"], "at_risk") << what << "\n" << report.dump(1);
      }
      EXPECT_EQ(report["factors"].back()["label"], "Nothing overdue or blocked") << what;
    }
  }
}

TEST(Templates, AnEventFarEnoughAwayKeepsThePlanExactly) {
  // The wedding plan reaches back 365 days.
  for (int64_t away : {366 * DAY, 800 * DAY}) {
    const json exact = expandTemplate(findTemplate("wedding"), NOW + away, "UTC", counter());
    json fitted = exact;
    fitPlanIntoTimeLeft(fitted, NOW + away, NOW, "UTC");
    EXPECT_EQ(fitted, exact) << away / DAY;
  }
  // An event already under way has no time left to fit anything into.
  const json begun = expandTemplate(findTemplate("wedding"), NOW - HOUR, "UTC", counter());
  json kept = begun;
  fitPlanIntoTimeLeft(kept, NOW - HOUR, NOW, "UTC");
  EXPECT_EQ(kept, begun);
}

TEST(Templates, UnknownZonePlansInUtc) {
  json tpl = {{"key", "k"},
              {"name", "K"},
              {"activities", {{{"id", "a"}, {"title", "A"}}}},
              {"tasks",
               {{{"id", "x"}, {"title", "X"}, {"activityId", "a"}, {"due", "-1d"}},
                {{"id", "y"}, {"title", "Y"}, {"activityId", "a"}, {"due", "+90m"}, {"deps", {"x", "missing"}}},
                {{"id", "z"}, {"title", "Z"}, {"activityId", "a"}, {"due", "soon"}}}}};
  // The zone name is not a real one, so the day offset is counted in UTC and -1d is exactly 24
  // hours before the start. Minute offsets such as +90m work the same way after it.
  json plan = expandTemplate(tpl, NOW, "Nowhere/Else", counter());
  ASSERT_EQ(plan["task"].size(), 3u);
  auto it = plan["task"].begin();
  EXPECT_EQ((*it)["due"], NOW - DAY);
  const std::string xId = (*it)["id"];
  ++it;
  EXPECT_EQ((*it)["due"], NOW + 90 * MIN);
  EXPECT_EQ((*it)["deps"], json::array({xId})) << "unknown references are dropped";
  ++it;
  // The task itself is kept; only its date is left out.
  EXPECT_FALSE(it->contains("due")) << "an unreadable offset leaves no date";
  // The template gives this activity no icon, so it receives the default pushpin.
  EXPECT_EQ(plan["activity"].begin().value()["icon"], "\U0001F4CC");
}

namespace {

// Builds an event full of traces that a new plan should not inherit: finished work, payments, a
// guest, a deleted task and ids of two people. The user "me" is the one member and is also the
// person the copies are made for, while "other" belongs to no member record. The event starts at
// NOW in UTC, which makes each shifted date easy to work out.
json doneEvent() {
  json s = emptyState({{"title", "Gala"},
                       {"type", "Gala"},
                       {"start", NOW},
                       {"end", NOW + 5 * HOUR},
                       {"tz", "UTC"},
                       {"venue", "Hall"},
                       {"color", "#FF7A7A"},
                       {"phaseOverride", "day"},
                       {"currency", "EUR"}});
  add(s, "member", member("me", "Ana", "admin"));
  add(s, "activity",
      {{"id", "ac1"},
       {"title", "Venue"},
       {"icon", "\U0001F3DB"},
       {"ownerId", "other"},
       {"memberIds", {"me", "other"}}});
  // Nearly each field here tests a separate rule: progress and proof of work, a follower and an
  // approver, version data, a ticked checklist item, and one assignment for each of the two
  // people.
  add(s, "task",
      {{"id", "t1"},
       {"title", "Book"},
       {"activityId", "ac1"},
       {"ownerId", "other"},
       {"status", "completed"},
       {"doneAt", NOW - DAY},
       {"history", {{{"s", "completed"}}}},
       {"due", NOW - 10 * DAY},
       {"progress", 100},
       {"followers", {"other"}},
       {"approverId", "me"},
       {"proofIds", {"fi1"}},
       {"by", "other"},
       {"ver", 3},
       {"checklist",
        {{{"id", "c1"}, {"text", "Call"}, {"done", true}, {"doneAt", 1}, {"doneBy", "other"}, {"assignee", "other"}}}},
       {"assignments",
        {{{"id", "as1"}, {"userId", "me"}, {"status", "completed"}, {"due", NOW - DAY}},
         {{"id", "as2"}, {"userId", "other"}, {"status", "in_progress"}}}}});
  // Refers to t1 as both dependency and parent, and to a deleted task, so the copy has to rewrite
  // two kinds of link and drop a third.
  add(s, "task",
      {{"id", "t2"},
       {"title", "Decorate"},
       {"activityId", "ac1"},
       {"deps", {"t1", "gone"}},
       {"due", NOW - HOUR},
       {"parentId", "t1"}});
  add(s, "task", {{"id", "gone"}, {"title", "Gone"}, {"del", true}});
  add(s, "schedule",
      {{"id", "s1"}, {"title", "Doors"}, {"start", NOW}, {"status", "late"}, {"delayMins", 15}, {"taskId", "t2"}});
  add(s, "schedule",
      {{"id", "s2"},
       {"title", "Toast"},
       {"start", NOW + HOUR},
       {"end", NOW + 2 * HOUR},
       {"after", "s1"},
       {"ownerId", "me"}});
  // The planned amount and the due date belong to the plan, while actual, paid, vendorId and files
  // record what happened and should not carry over.
  add(s, "budget",
      {{"id", "b1"},
       {"category", "Venue"},
       {"label", "Hire"},
       {"planned", 500},
       {"actual", 480},
       {"paid", 480},
       {"vendorId", "v1"},
       {"files", {"fi2"}},
       {"due", NOW - DAY}});
  add(s, "risk", {{"id", "r1"}, {"title", "Rain"}, {"ownerId", "other"}, {"impact", "high"}});
  add(s, "guest", {{"id", "g1"}, {"name", "Dee"}});
  return s;
}

}  // namespace

TEST(PlanCopy, DuplicateMovesThePlanAndLeavesPeopleAndProgressBehind) {
  const int64_t newStart = NOW + 365 * DAY;
  // The old event starts at NOW, so dates move by the distance between the two starts: a task due
  // ten days before the old start becomes due ten days before the new one.
  json plan = copyEventPlan(doneEvent(), newStart, {{"budget", true}, {"risks", true}}, "me", counter());
  // The title, dates, zone, color and phase override are not part of the copied plan.
  EXPECT_EQ(plan["meta"], json::parse(R"({"type":"Gala","venue":"Hall","currency":"EUR"})"));
  EXPECT_FALSE(plan.contains("guest"));
  ASSERT_EQ(plan["task"].size(), 2u);
  const json& t1 = *taskTitled(plan, "Book");
  const json& t2 = *taskTitled(plan, "Decorate");
  const json& act = plan["activity"].begin().value();
  EXPECT_EQ(act["memberIds"], json::array({"me"}));
  // A single reference to a person who is not carried over is removed as a field, whereas a list
  // of people stays and may become empty, as the followers show.
  EXPECT_FALSE(act.contains("ownerId"));
  EXPECT_EQ(t1["status"], "not_started");
  EXPECT_EQ(t1["due"], newStart - 10 * DAY);
  EXPECT_EQ(t1["activityId"], act["id"]);
  EXPECT_EQ(t1["approverId"], "me");
  for (const char* gone : {"ownerId", "doneAt", "history", "progress", "proofIds", "by", "ver"})
    EXPECT_FALSE(t1.contains(gone)) << gone;
  EXPECT_EQ(t1["followers"], json::array());
  // The two fields left are the id and the text. The tick, its time, its author and the assignee
  // are gone.
  EXPECT_EQ(t1["checklist"][0].size(), 2u) << t1["checklist"].dump();
  EXPECT_NE(t1["checklist"][0]["id"], "c1");
  // The assignment of "other" is dropped, and the one of "me" stays but starts over with a shifted
  // due date.
  ASSERT_EQ(t1["assignments"].size(), 1u);
  EXPECT_EQ(t1["assignments"][0]["status"], "not_started");
  EXPECT_EQ(t1["assignments"][0]["due"], newStart - DAY);
  // The link to the deleted task disappears instead of pointing at nothing, and the link to t1 now
  // holds the copy's id.
  EXPECT_EQ(t2["deps"], json::array({t1["id"]}));
  EXPECT_EQ(t2["parentId"], t1["id"]);

  // Stored order is kept, so the first item is the copy of s1 and the next one the copy of s2.
  auto items = plan["schedule"].begin();
  const json& doors = items.value();
  const json& toast = (++items).value();
  EXPECT_EQ(doors["status"], "planned");
  EXPECT_FALSE(doors.contains("delayMins"));
  // Links across collections are rewritten too: the run sheet item points at the copied task, not
  // at t2.
  EXPECT_EQ(doors["taskId"], t2["id"]);
  EXPECT_EQ(toast["after"], doors["id"]);
  EXPECT_EQ(toast["end"], newStart + 2 * HOUR);
  EXPECT_EQ(toast["ownerId"], "me");

  // Comparing the whole record proves that no extra field came along. The id is generated, so it
  // is read back from the record's own key.
  EXPECT_EQ(plan["budget"].begin().value(), (json{{"id", plan["budget"].begin().key()},
                                                  {"category", "Venue"},
                                                  {"label", "Hire"},
                                                  {"planned", 500},
                                                  {"due", newStart - DAY}}));
  EXPECT_FALSE(plan["risk"].begin().value().contains("ownerId"));

  json lean = copyEventPlan(doneEvent(), newStart, {{"budget", false}, {"risks", false}}, "me", counter());
  // This also holds if the copy has no budget collection at all, because [] then adds a null and
  // null counts as empty.
  EXPECT_TRUE(lean["budget"].empty());
  EXPECT_TRUE(lean["risk"].empty());
}

TEST(PlanCopy, SavedTemplateExpandsLikeADuplicate) {
  json tpl = templateFromEvent(doneEvent(), "Gala Plan", "me");
  EXPECT_EQ(tpl["name"], "Gala Plan");
  // This searches the whole text, so a title or note in doneEvent that contains "other" inside a
  // longer word would fail it too.
  EXPECT_EQ(tpl.dump().find("other"), std::string::npos) << "no trace of other people";
  const int64_t newStart = NOW + 40 * DAY;
  // Equality covers ids as well. Both counters start at 1, so expanding the template and copying
  // the event must ask for ids in the same order, and a change to that order in just one of them
  // breaks this test.
  EXPECT_EQ(expandTemplate(tpl, newStart, "UTC", counter()),
            copyEventPlan(doneEvent(), newStart, json(), "me", counter()));
}

TEST(Recur, NextOccurrenceStartsAgainLater) {
  json done = {{"id", "t1"},
               {"title", "Weekly check"},
               {"ownerId", "me"},
               {"status", "completed"},
               {"doneAt", NOW},
               {"due", NOW - HOUR},
               {"recur", {{"everyDays", 7}}},
               {"history", {{{"s", "completed"}}}},
               {"ver", 4},
               {"checklist", {{{"id", "c1"}, {"text", "Call"}, {"done", true}, {"doneBy", "me"}, {"due", NOW}}}},
               {"assignments", {{{"id", "as1"}, {"userId", "me"}, {"status", "completed"}}}}};
  json next = nextOccurrence(done, NOW, counter());
  EXPECT_NE(next["id"], "t1");
  EXPECT_EQ(next["status"], "not_started");
  // The seven days count from the old due date, not from the completion time, so finishing an hour
  // late does not shift the rhythm.
  EXPECT_EQ(next["due"], NOW - HOUR + 7 * DAY);
  // Unlike a copied plan, the next occurrence keeps its owner, and it keeps the recurrence rule so
  // that it can repeat again.
  EXPECT_EQ(next["ownerId"], "me");
  EXPECT_EQ(next["recur"], done["recur"]);
  for (const char* gone : {"doneAt", "history", "ver"}) EXPECT_FALSE(next.contains(gone)) << gone;
  // The item's own due date moves by the same seven days, while the tick and its author are
  // removed.
  EXPECT_EQ(next["checklist"][0], (json{{"id", next["checklist"][0]["id"]}, {"text", "Call"}, {"due", NOW + 7 * DAY}}));
  EXPECT_NE(next["checklist"][0]["id"], "c1");
  EXPECT_EQ(next["assignments"][0]["status"], "not_started");

  json undated = {{"id", "t2"}, {"recur", {{"everyDays", 2}}}};
  // Without a due date there is nothing to count from, so the interval runs from the time passed
  // in.
  EXPECT_EQ(nextOccurrence(undated, NOW, counter())["due"], NOW + 2 * DAY);
  // A null rule or an interval of zero days gives null, meaning no further task. Accepting zero
  // would produce a new copy due at the same moment each time.
  for (json recur : {json(nullptr), json{{"everyDays", 0}}})
    EXPECT_TRUE(nextOccurrence(json{{"id", "t3"}, {"recur", recur}}, NOW, counter()).is_null());
}
