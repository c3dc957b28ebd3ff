#pragma once
// Time-driven work: every 30 seconds schedule items still `planned` after
// their start become `late`, and task reminders and overdue escalations
// that fell due since the last sweep are sent, each once.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "event/hub.hpp"

namespace qv {

inline constexpr std::chrono::seconds kSweepEvery{30};
// After a restart the sweep goes on from where the last one ended (kept in
// the database), so reminders that fell due while the service was down
// still go out, but never from further back than a day: after a long stop,
// a burst of stale reminders would be noise rather than help.
inline constexpr std::chrono::hours kSweepCatchUp{24};

// One event's time-driven changes for times in (since, now].
void sweepEvent(EventDoc& doc, OpsOutcome& out, int64_t since, int64_t now);

// Runs the sweep over every event on a thread of its own, at once and then
// every `every`, until destroyed; stores the end of each window it swept.
class Sweeper {
 public:
  Sweeper(Hub& hub, Repo& repo, std::chrono::milliseconds every = kSweepEvery);
  ~Sweeper();
  Sweeper(const Sweeper&) = delete;
  Sweeper& operator=(const Sweeper&) = delete;

 private:
  void loop();

  Hub& hub_;
  Repo& repo_;
  std::chrono::milliseconds every_;
  std::mutex mu_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace qv
