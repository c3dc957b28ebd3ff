/*
 * Runs the real Sweeper on a fresh database and checks which task reminders reach the owner's
 * notifications, given how far an earlier sweep had got. A test first sets the stored mark and
 * adds tasks whose reminders fell due at chosen ages, then starts the sweep, which works from that
 * mark. The sweep runs in the background, so the helper watches the mark in the Repo to learn that
 * a pass is done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/secrets.hpp"
#include "event/sweeper.hpp"

namespace qv {
namespace {

constexpr int64_t kHour = 3'600'000;

// A service that stopped after sweeping up to `sweptUntil` starts again now.
struct Restart {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qv-sweep-" + newId("", 8));
  std::unique_ptr<Repo> repo;
  std::unique_ptr<Hub> hub;
  User ann;
  std::string eventId;
  // Taken once, so that due times, reminder ages and the stored mark are all measured from the
  // same moment.
  const int64_t now = nowMs();

  Restart() {
    std::filesystem::create_directories(dir);
    repo = std::make_unique<Repo>((dir / "quorvel.db").string());
    hub = std::make_unique<Hub>(*repo);
    ann = repo->createUser("ann@x.org", "Ann");
    eventId = hub->createEvent(ann, {{"title", "Gala"}, {"start", now + 100 * kHour}, {"end", now + 101 * kHour}});
  }
  // The hub works on the repo, so it goes first; the folder is removed after the database is
  // closed.
  ~Restart() {
    hub.reset();
    repo.reset();
    std::filesystem::remove_all(dir);
  }
  // An open task of Ann's due in an hour whose reminder fell due `ago` ms before now.
  void taskRemindedAgo(const std::string& id, int64_t ago) {
    // Reminders are given in minutes before the due time, which is an hour ahead. For `ago` of one
    // hour that is 7,200,000 / 60,000 = 120 minutes before, hence one hour before now. Division
    // drops part minutes, so pass whole ones.
    const int64_t minutesBefore = (kHour + ago) / 60'000;
    json op = {{"cid", "c" + id},
               {"op", "put"},
               {"kind", "task"},
               {"id", id},
               {"data",
                {{"title", id},
                 {"status", "not_started"},
                 {"ownerId", ann.id},
                 {"due", now + kHour},
                 {"reminders", {minutesBefore}}}}};
    hub->change(eventId, [&](EventDoc& doc, OpsOutcome& out) { applyOps(doc, json::array({op}), ann.id, now, out); });
  }
  // Starts the service's sweep and waits until its first pass has stored a new mark.
  void sweepOnce() {
    // The mark must pass both its old value and `now`; on a second call the old value is the later
    // one. The 2 ms pause lets the clock move beyond it.
    const int64_t before = std::max(repo->sweptUntil(), now);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Sweeper sweeper(*hub, *repo);
    // Gives up after about 5 seconds without failing; the callers' expectations then decide.
    for (int i = 0; i < 500 && repo->sweptUntil() <= before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Sorted, so that cases need not depend on sending order. Repeats are kept, which lets a
  // reminder sent twice show.
  std::vector<std::string> remindedTasks() {
    std::vector<std::string> links;
    hub->read(eventId, [&](const EventDoc& doc) {
      if (auto it = doc.notifs.find(ann.id); it != doc.notifs.end())
        for (const auto& n : it->second) links.push_back(n.value("link", ""));
    });
    std::sort(links.begin(), links.end());
    return links;
  }
};

TEST(SweepAfterRestart, RemindersDueWhileStoppedGoOutFromTheStoredMarkAtMostADayBack) {
  struct Case {
    const char* name;
    int64_t stoppedFor;  // 0: never swept before
    std::vector<std::string> reminded;
  };
  // After two hours the mark lies before tHourAgo but after tDayAgo, which is 23 hours old. After
  // three days all three lie past the mark, yet the one-day limit leaves out tTwoDaysAgo. With no
  // mark, nothing overdue is sent.
  const std::vector<Case> cases = {
      {"stopped two hours", 2 * kHour, {"task/tHourAgo"}},
      {"stopped three days", 72 * kHour, {"task/tDayAgo", "task/tHourAgo"}},
      {"never swept", 0, {}},
  };
  for (const auto& c : cases) {
    Restart r;
    if (c.stoppedFor > 0) r.repo->setSweptUntil(r.now - c.stoppedFor);
    r.taskRemindedAgo("tHourAgo", kHour);
    r.taskRemindedAgo("tDayAgo", 23 * kHour);
    r.taskRemindedAgo("tTwoDaysAgo", 48 * kHour);
    r.sweepOnce();
    EXPECT_EQ(r.remindedTasks(), c.reminded) << c.name;
    EXPECT_GE(r.repo->sweptUntil(), r.now) << c.name;
  }
}

TEST(SweepAfterRestart, AReminderIsNotSentAgainByTheNextStart) {
  Restart r;
  r.repo->setSweptUntil(r.now - 2 * kHour);
  r.taskRemindedAgo("tHourAgo", kHour);
  r.sweepOnce();
  // The first sweep moved the mark past the reminder's time, so this second Sweeper must not pick
  // it up again.
  r.sweepOnce();
  EXPECT_EQ(r.remindedTasks(), std::vector<std::string>{"task/tHourAgo"});
}

}  // namespace
}  // namespace qv
