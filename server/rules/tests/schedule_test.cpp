/*
 * Exercises the planning rules that work on a whole event state: criticalPath,
 * cascadeScheduleDelay, rippleItems and handoverTasks. The first turns estimates, dependencies and
 * start dates into finish times and compares them with due dates. The next two follow the links
 * between run sheet items, one as a preview of what would move and who is affected, the other
 * returning the shifted records. The last rewrites one person's open work to another. Times are
 * milliseconds counted from the fixed NOW, and results are compared in order, so the walking order
 * is part of what is tested.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"

using namespace qv::rules;
using namespace qv::rules::test;

namespace {

// No end is set by default, so a test can tell whether shifting an item adds one.
json item(const std::string& id, int64_t start, json extra = json::object()) {
  json i = {{"id", id}, {"title", "Item " + id}, {"start", start}, {"status", "planned"}};
  i.update(extra);
  return i;
}

// Keeps the preview's own order, which lets the cascade test check the order of the walk as well
// as its members.
std::vector<std::string> movedIds(const json& preview) {
  std::vector<std::string> ids;
  for (const auto& m : preview["moved"]) ids.push_back(m["id"]);
  return ids;
}

}  // namespace

TEST(CriticalPath, ChainRunsLateAgainstItsDueTime) {
  json s = emptyState({{"start", NOW + DAY}});
  add(s, "task", {{"id", "A"}, {"title", "A"}, {"estMins", 60}});
  // A ends at NOW + 60 minutes and B at NOW + 90, which is 45 minutes, or 2,700,000 ms, after B's
  // due time.
  add(s, "task", {{"id", "B"}, {"title", "B"}, {"estMins", 30}, {"deps", {"A"}}, {"due", NOW + 45 * MIN}});
  json r = criticalPath(s, NOW);
  EXPECT_EQ(r["path"], json::array({"A", "B"}));
  EXPECT_EQ(r["finish"], NOW + 90 * MIN);
  EXPECT_EQ(r["lateBy"], 45 * MIN);
  EXPECT_EQ(r["late"], json::parse(R"([{"id":"B","by":2700000}])"));
}

TEST(CriticalPath, EdgeShapes) {
  {  // no tasks
    // With nothing to do the finish is NOW itself, and an event that began a day ago does not make
    // it late.
    json r = criticalPath(emptyState({{"start", NOW - DAY}}), NOW);
    EXPECT_EQ(r, json::parse(R"({"path":[],"finish":1804680000000,"lateBy":0,"late":[]})"));
  }
  {  // a cycle, a done prerequisite, a minimum estimate and a missing dependency
    json s = emptyState({{"start", NOW + DAY}});
    // The 5 minute estimates are raised to 15, which is why the two-task chain takes 30 minutes
    // rather than 10.
    add(s, "task", {{"id", "X"}, {"deps", {"Y"}}, {"estMins", 5}});
    add(s, "task", {{"id", "Y"}, {"deps", {"X"}}, {"estMins", 5}});
    add(s, "task", {{"id", "D"}, {"status", "completed"}, {"doneAt", NOW - DAY}});
    // A completed dependency and an unknown id add no waiting time. E ends after X does, yet it
    // shows up only in the late list: path and finish belong to the chain of Y and X.
    add(s, "task", {{"id", "E"}, {"deps", {"D", "gone"}}, {"estMins", 0}, {"due", NOW}});
    json r = criticalPath(s, NOW);
    // X <- Y: Y sees X in progress (finish t), so Y = t+15, X = t+30.
    EXPECT_EQ(r["path"], json::array({"Y", "X"}));
    EXPECT_EQ(r["finish"], NOW + 30 * MIN);
    // E waits on nothing open: t + 60 (absent estimate), one hour past its due time.
    EXPECT_EQ(r["late"], json::parse(R"([{"id":"E","by":3600000}])"));
  }
  {  // a start two days out bounds the finish
    json s = emptyState({{"start", NOW + 5 * DAY}});
    add(s, "task", {{"id", "A"}, {"estMins", 60}});
    // A is done after one hour, but B may not begin before its own start date, so the finish is
    // two days plus B's hour.
    add(s, "task", {{"id", "B"}, {"deps", {"A"}}, {"start", NOW + 2 * DAY}, {"estMins", 60}});
    EXPECT_EQ(criticalPath(s, NOW)["finish"], NOW + 2 * DAY + HOUR);
  }
}

// A walk that recursed once per task would need a hundred thousand nested calls here. The chain
// takes 1,500,000 minutes, about 1,042 days, which stays inside the 2000 days before the event and
// so gives no lateness.
TEST(CriticalPath, FollowsAChainOfAHundredThousandTasksToItsEnd) {
  // Stored data may hold any chain: each task waits on the one before.
  const int n = 100'000;
  json s = emptyState({{"start", NOW + 2000 * DAY}});
  // get_ref throws unless the task collection already exists as an object, so this relies on
  // emptyState having created it.
  auto& tasks = s["task"].get_ref<json::object_t&>();
  for (int i = 0; i < n; ++i) {
    json task = {{"id", "t" + std::to_string(i)}, {"estMins", 15}};
    if (i > 0) task["deps"] = json::array({"t" + std::to_string(i - 1)});
    tasks.push_back({task["id"], task});  // ids are new: append without the map's search for a key
  }
  json r = criticalPath(s, NOW);
  ASSERT_EQ(r["path"].size(), static_cast<size_t>(n));
  EXPECT_EQ(r["path"][0], "t0");
  EXPECT_EQ(r["path"][n - 1], "t99999");
  EXPECT_EQ(r["finish"], NOW + n * 15 * MIN);
  EXPECT_EQ(r["lateBy"], 0);
}

TEST(Cascade, WalksAfterLinksAndTaskDependents) {
  json s = emptyState();
  add(s, "task", {{"id", "T"}});
  add(s, "task", {{"id", "U"}, {"deps", {"T"}}});
  add(s, "task", {{"id", "V"}, {"deps", {"U"}}});
  add(s, "schedule", item("a", NOW, {{"taskId", "T"}, {"ownerId", "u1"}}));
  add(s, "schedule", item("b", NOW + HOUR, {{"after", "a"}, {"ownerId", "u2"}}));
  add(s, "schedule", item("c", NOW + HOUR, {{"after", "a"}, {"ownerId", "u1"}}));
  add(s, "schedule", item("d", NOW + 2 * HOUR, {{"after", "b"}}));
  add(s, "schedule", item("diamond", NOW + 3 * HOUR, {{"after", "c"}}));
  add(s, "schedule", item("e", NOW + 3 * HOUR, {{"taskId", "V"}, {"ownerId", ""}}));
  add(s, "schedule", item("f", NOW + 4 * HOUR, {{"after", "e"}}));
  add(s, "schedule", item("gone", NOW, {{"after", "a"}, {"del", true}}));
  add(s, "schedule", item("other", NOW));
  json p = cascadeScheduleDelay(s, "a", 15);
  // The walk goes level by level. From a it reaches b and c through their after links, and e
  // because its task V depends on a's task T by way of U, which has no item of its own. Then come
  // d, diamond and f, one step further out. The deleted item and the unlinked one stay put.
  EXPECT_EQ(movedIds(p), (std::vector<std::string>{"a", "b", "c", "e", "d", "diamond", "f"}));
  EXPECT_EQ(p["moved"][0],
            json::parse(R"({"id":"a","title":"Item a","from":1804680000000,"to":1804680900000,"ownerId":"u1"})"));
  // Owners are listed once each, in the order they are met, and e's empty owner id is left out.
  EXPECT_EQ(p["people"], json::array({"u1", "u2"}));
  EXPECT_EQ(cascadeScheduleDelay(s, "missing", 5)["moved"], json::array());
}

TEST(Cascade, RippleShiftsAndClearsLate) {
  json s = emptyState();
  add(s, "schedule", item("a", NOW - HOUR, {{"status", "late"}, {"end", NOW}}));
  add(s, "schedule", item("b", NOW - 2 * HOUR, {{"status", "late"}, {"after", "a"}, {"delayMins", 10}}));
  // The hour moves a from NOW - 1 hour to exactly NOW, which is enough to clear its late status.
  // It moves b only to NOW - 1 hour, so b stays late, and its earlier 10 minutes of delay grow to
  // 70.
  auto moved = rippleItems(s, "a", 60, NOW);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0]["start"], NOW);
  EXPECT_EQ(moved[0]["end"], NOW + HOUR);
  EXPECT_EQ(moved[0]["delayMins"], 60);
  EXPECT_EQ(moved[0]["status"], "planned");
  EXPECT_EQ(moved[1]["delayMins"], 70);
  EXPECT_EQ(moved[1]["status"], "late") << "still an hour behind";
  EXPECT_FALSE(moved[1].contains("end"));
}

TEST(Handover, MovesOpenWorkOfTheGiver) {
  json s = emptyState();
  add(s, "task",
      {{"id", "t1"},
       {"ownerId", "g"},
       {"memberIds", {"g", "x", "to"}},
       {"checklist", {{{"id", "c1"}, {"assignee", "g"}}, {{"id", "c2"}, {"assignee", "g"}, {"done", true}}}},
       {"assignments",
        {{{"id", "a1"}, {"userId", "g"}, {"status", "in_progress"}},
         {{"id", "a2"}, {"userId", "g"}, {"status", "completed"}}}}});
  add(s, "task", {{"id", "t2"}, {"ownerId", "g"}, {"status", "completed"}});
  add(s, "task", {{"id", "t3"}, {"ownerId", "x"}, {"memberIds", {"g"}}});
  add(s, "task", {{"id", "t4"}, {"ownerId", "x"}});
  Handover h = handoverTasks(s, "g", "to");
  // Only t1 changes owner, so the count is 1, while the returned list also holds t3, where the
  // giver was merely a member. The finished t2 and the unrelated t4 are not returned.
  EXPECT_EQ(h.moved, 1);
  ASSERT_EQ(h.tasks.size(), 2u);
  const json& t1 = h.tasks[0];
  EXPECT_EQ(t1["ownerId"], "to");
  // The receiver takes the giver's place in the list, and the entry the receiver already had is
  // dropped, so nobody appears twice.
  EXPECT_EQ(t1["memberIds"], json::array({"to", "x"}));
  EXPECT_EQ(t1["checklist"][0]["assignee"], "to");
  // Ticked checklist items and completed assignments keep the giver's id, so the record of who did
  // the work survives.
  EXPECT_EQ(t1["checklist"][1]["assignee"], "g");
  EXPECT_EQ(t1["assignments"][0]["userId"], "to");
  EXPECT_EQ(t1["assignments"][1]["userId"], "g");
  EXPECT_EQ(h.tasks[1]["memberIds"], json::array({"to"}));
}
