#include "event/sweeper.hpp"

#include <algorithm>

#include "core/secrets.hpp"
#include "event/notices.hpp"
#include "event/ops.hpp"
#include "rules.hpp"

namespace qv {

void sweepEvent(EventDoc& doc, OpsOutcome& out, int64_t since, int64_t now) {
  rules::TimedWork work = rules::timedWork(doc.state, since, now);
  for (const auto& id : work.lateIds) {
    const json* stored = doc.live("schedule", id);
    if (!stored) continue;
    json item = *stored;
    item["status"] = "late";
    // No author: a client that set the status since is never in conflict with the sweep.
    writeRecord(doc, out, "schedule", std::move(item), {"status"},
                json{{"op", "late"}, {"kind", "schedule"}, {"id", id}}, "", now);
  }
  deliverNotices(doc, out, work.notices);
}

Sweeper::Sweeper(Hub& hub, Repo& repo, std::chrono::milliseconds every)
    : hub_(hub), repo_(repo), every_(every), thread_([this] { loop(); }) {}

Sweeper::~Sweeper() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

namespace {

int64_t firstWindowStart(int64_t sweptUntil, int64_t now, std::chrono::milliseconds every) {
  if (sweptUntil <= 0) return now - every.count();
  const int64_t oldest = now - std::chrono::duration_cast<std::chrono::milliseconds>(kSweepCatchUp).count();
  return std::clamp(sweptUntil, oldest, now);
}

}  // namespace

void Sweeper::loop() {
  int64_t since = firstWindowStart(repo_.sweptUntil(), nowMs(), every_);
  std::unique_lock lock(mu_);
  while (!stop_) {
    lock.unlock();
    const int64_t now = nowMs();
    for (const auto& id : hub_.eventIds())
      hub_.change(id, [&](EventDoc& doc, OpsOutcome& out) { sweepEvent(doc, out, since, now); });
    // Stored after the events: a crash in between sends that window's
    // reminders again after the restart rather than never.
    try {
      repo_.setSweptUntil(now);
    } catch (const std::exception&) {
      // The next window still starts here; only a restart would go back further.
    }
    since = now;
    lock.lock();
    wake_.wait_for(lock, every_, [this] { return stop_; });
  }
}

}  // namespace qv
