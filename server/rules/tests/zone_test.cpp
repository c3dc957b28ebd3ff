/*
 * Checks the civil-time functions against the system's zone database, which has to be installed,
 * and then that the rules get through badly formed records. The last test crosses a set of odd
 * records with a set of odd operations and runs many rule functions on each pair.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "zone.hpp"

using namespace qv::rules;
using namespace qv::rules::test;

TEST(Zone, KnownZonesOnlyFromTheDatabase) {
  for (const char* good : {"UTC", "Europe/Paris", "America/New_York", "Etc/GMT+5"})
    EXPECT_TRUE(knownZone(good)) << good;
  // These fail at different points: a leading slash, double dots, a single dot or a newline is
  // refused by the name check, Mars/Olympus has no file, and Europe is a directory.
  for (const char* bad : {"", "Mars/Olympus", "../../etc/passwd", "/etc/localtime", "Europe/../Europe/Paris",
                          "zone.tab", "Europe/Paris\n", "Europe"})
    EXPECT_FALSE(knownZone(bad)) << bad;
}

TEST(Zone, LocalDaysAcrossClockChanges) {
  // 2027-03-27 16:00 in Paris is 15:00 UTC; a day later summer time has begun.
  const int64_t saturday = 1'806'159'600'000;
  // 16:00 on Sunday is 14:00 UTC, so this step is 23 hours long.
  EXPECT_EQ(addLocalDays(saturday, 1, "Europe/Paris"), saturday + DAY - HOUR);
  EXPECT_EQ(addLocalDays(saturday, 1, "UTC"), saturday + DAY);
  EXPECT_EQ(addLocalDays(saturday + 123, -2, "Europe/Paris") % 1000, 123) << "milliseconds kept";
  // From 16:00 to midnight is eight hours, and the day ends one millisecond earlier.
  EXPECT_EQ(endOfLocalDay(saturday, "Europe/Paris"), saturday + 8 * HOUR - 1);
  EXPECT_EQ(endOfLocalDay(saturday, "Unknown/Zone"), endOfLocalDay(saturday, "UTC"));
  // 15:00 UTC plus 5 h 30 min is 20:30.
  LocalTime t = toLocal(saturday, "Asia/Kolkata");
  EXPECT_EQ(t.hour, 20);
  EXPECT_EQ(t.minute, 30);
}

TEST(Robustness, MalformedRecordsNeverThrow) {
  const std::vector<json> odd = {nullptr,
                                 json::array({1, 2}),
                                 "text",
                                 5,
                                 json::object(),
                                 json{{"id", 3},
                                      {"title", nullptr},
                                      {"deps", "x"},
                                      {"checklist", {1, "a", nullptr}},
                                      {"due", "soon"},
                                      {"status", 7},
                                      {"recur", {{"everyDays", "x"}}}}};
  for (const auto& rec : odd) {
    json s = emptyState({{"start", "x"}, {"policy", "none"}});
    s["task"]["a"] = rec;
    s["schedule"]["a"] = rec;
    s["member"]["a"] = rec;
    s["vendor"] = rec;
    for (const auto& op : {json{{"op", "put"}, {"kind", "task"}, {"id", "a"}}, json{{"op", "act"}},
                           json{{"op", "patch"}, {"kind", "message"}, {"id", "a"}, {"data", 4}}, json(nullptr)}) {
      // The calls share one check, so the first to throw hides those after it; the message gives
      // the record and the operation, not the call.
      EXPECT_NO_THROW({
        computeReadiness(s, NOW);
        overviewFigures(s, "a", NOW, "x");
        cascadeScheduleDelay(s, "a", 5);
        rippleItems(s, "a", 5, NOW);
        handoverTasks(s, "a", "b");
        feedEntryFor(op, rec, rec, s, "a", NOW);
        notificationsFor(op, rec, rec, s, "a", NOW);
        notificationsFor(json{{"op", "put"}, {"kind", "message"}}, nullptr, rec, s, "b", NOW);
        timedWork(s, 0, NOW);
        eventCalendar(s, "ev", "a", NOW);
        templateFromEvent(s, "n", "a");
        nextOccurrence(rec, NOW, [](const std::string& p) { return p + "1"; });
        aggregateMessageNotice(rec, rec);
      }) << rec.dump()
         << " " << op.dump();
    }
  }
}
