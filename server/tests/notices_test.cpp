/*
 * Applies operations to a fresh sample event and reads back the notifications, feed lines and
 * follow-up records they leave. Notifications are kept per person in doc.notifs, with a newly made
 * one at the front. The sweep test drives time by hand: it passes the start and end of a window,
 * and the next call starts where the last one ended. The mail test hands notifications straight to
 * mailCopies and reads the files that were dropped.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "event/notices.hpp"
#include "event/sweeper.hpp"
#include "fixture.hpp"

namespace qv {
namespace {

using test::apply;
using test::op;

TEST(Notices, MessagesFoldIntoTheUnreadNotificationOfTheirRoomUntilItIsRead) {
  EventDoc doc = test::sampleEvent();
  auto say = [&](const std::string& id, const std::string& text) {
    ASSERT_TRUE(apply(doc, "usMem", op("put", "message", id, {{"room", "dm:usAdmin:usMem"}, {"text", text}}))["ok"]);
  };
  say("m1", "hello");
  say("m2", "again");
  auto& mine = doc.notifs["usAdmin"];
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0]["count"], 2);
  EXPECT_EQ(mine[0]["body"], "again");
  EXPECT_EQ(mine[0]["link"], "chat/dm%3AusAdmin%3AusMem?m=m2");
  // Copied by value, because the next message puts a new notification at index 0.
  const json firstId = mine[0]["id"];
  mine[0]["read"] = 1;
  say("m3", "third");
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_NE(mine[0]["id"], firstId);
  EXPECT_FALSE(mine[0].contains("count"));
  EXPECT_TRUE(doc.notifs["usMem"].empty()) << "the author is not notified";
}

TEST(Notices, AssignmentAndCompletionReachThePeopleConcerned) {
  EventDoc doc = test::sampleEvent();
  apply(doc, "usAdmin",
        op("put", "task", "t1",
           {{"title", "Cake"}, {"status", "not_started"}, {"ownerId", "usMem"}, {"followers", {"usCoord"}}}));
  ASSERT_EQ(doc.notifs["usMem"].size(), 1u);
  EXPECT_EQ(doc.notifs["usMem"][0]["body"], "Ada gave you this task.");
  EXPECT_EQ(doc.notifs["usMem"][0]["link"], "task/t1");
  apply(doc, "usMem", op("patch", "task", "t1", {{"status", "completed"}}));
  // The default policy tells the owner and the followers, never the one who completed it.
  ASSERT_EQ(doc.notifs["usCoord"].size(), 1u);
  EXPECT_EQ(doc.notifs["usCoord"].front()["body"], "Mia completed this task.");
  EXPECT_EQ(doc.notifs["usMem"].size(), 1u);
  EXPECT_TRUE(doc.notifs["usAdmin"].empty());
}

TEST(Notices, CompletingARepeatingTaskMakesItsNextOccurrence) {
  EventDoc doc = test::sampleEvent();
  apply(doc, "usAdmin",
        op("put", "task", "t1",
           {{"title", "Weekly check"}, {"status", "in_progress"}, {"due", 86'400'000}, {"recur", {{"everyDays", 7}}}}));
  apply(doc, "usAdmin", op("patch", "task", "t1", {{"status", "completed"}}));
  int repeats = 0;
  for (auto& [id, t] : doc.state["task"].items()) {
    if (id == "t1") continue;
    ++repeats;
    EXPECT_EQ(t["title"], "Weekly check");
    EXPECT_EQ(t["status"], "not_started");
    // Days are 86,400,000 ms long: due on day 1, plus the 7-day interval, gives day 8.
    EXPECT_EQ(t["due"], 8 * 86'400'000LL);
  }
  EXPECT_EQ(repeats, 1);
  apply(doc, "usAdmin", op("patch", "task", "t1", {{"title", "Renamed"}}));
  EXPECT_EQ(doc.state["task"].size(), 2u) << "a completed task changed again does not repeat again";
}

TEST(Sweep, LateItemsOnceAndRemindersOnlyInTheirWindow) {
  EventDoc doc = test::sampleEvent();
  // The grace period ends between the two starts below: 400 s ago turns late, 200 s ago stays
  // planned.
  const int64_t now = 10'000'000;
  apply(doc, "usAdmin",
        op("put", "schedule", "late", {{"title", "Speeches"}, {"start", now - 400'000}, {"status", "planned"}}));
  apply(doc, "usAdmin",
        op("put", "schedule", "grace", {{"title", "Band"}, {"start", now - 200'000}, {"status", "planned"}}));
  apply(doc, "usAdmin", op("put", "schedule", "done", {{"title", "Toast"}, {"start", 0}, {"status", "done"}}));
  apply(doc, "usAdmin",
        op("put", "task", "t1",
           {{"title", "Pay band"},
            {"status", "not_started"},
            {"ownerId", "usMem"},
            {"due", now + 3'600'000 - 10'000},
            {"reminders", {60}}}));
  // Being given the task already notifies its owner, so the reminder is counted from here.
  const size_t before = doc.notifs["usMem"].size();

  OpsOutcome out;
  // The reminder falls 60 minutes before the due time, at now - 10,000, which lies inside the
  // window from now - 30,000 to now.
  sweepEvent(doc, out, now - 30'000, now);
  EXPECT_EQ(doc.state["schedule"]["late"]["status"], "late");
  EXPECT_EQ(doc.state["schedule"]["grace"]["status"], "planned");
  EXPECT_EQ(doc.state["schedule"]["done"]["status"], "done");
  EXPECT_EQ(doc.feed.back()["summary"], "\"Speeches\" is running late");
  EXPECT_EQ(doc.notifs["usMem"].size(), before + 1);

  OpsOutcome next;
  // The second window begins where the first ended, so the reminder at now - 10,000 is behind it,
  // and the item already marked late is not changed again.
  sweepEvent(doc, next, now, now + 30'000);
  EXPECT_TRUE(next.changed.empty());
  EXPECT_EQ(doc.notifs["usMem"].size(), before + 1);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(Notices, EmailCopiesOnlyWhenAskedForAndWithoutLineBreaksInTheSubject) {
  // The process id keeps test processes running at the same time out of each other's directory;
  // the removal below clears what an earlier process with the same id left.
  const auto dir = std::filesystem::temp_directory_path() / ("qv-mail-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  MailDrop mail(dir);
  EventDoc doc = test::sampleEvent();
  doc.state["member"]["usMem"]["email"] = "mia@example.com";
  doc.state["member"]["usMem"]["prefs"] = {{"delivery", {{"email", true}}}};
  doc.state["member"]["usMem2"]["email"] = "max@example.com";
  const json high = {{"title", "Pay\r\nBcc: all@example.com"}, {"body", "Now"}, {"prio", "high"}};
  // Three notifications go in and one mail comes out: usMem2 has an address but is given no email
  // preference here, and the third notification has only normal priority.
  mailCopies(doc, {{"usMem", high}, {"usMem2", high}, {"usMem", {{"title", "Low"}, {"prio", "normal"}}}}, mail);

  std::vector<std::string> texts;
  for (const auto& f : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(f.path());
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("To: mia@example.com\r\n"), std::string::npos);
  // CR and LF become one space each, hence the two spaces, and the text after them stays in the
  // Subject line instead of starting a header of its own.
  EXPECT_NE(texts[0].find("Subject: Pay  Bcc: all@example.com\r\n"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv
